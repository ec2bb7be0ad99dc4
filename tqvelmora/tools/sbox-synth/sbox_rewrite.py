"""Local rewriting of a found circuit: a gate whose computation needs gates
nothing else uses (its fanout-free cone) is made again, when it can be,
from other signals with fewer gates, and the cone goes."""

from sbox_logic import Signals, operands, prune, renumbered, signal_tts


def users_of(exprs):
    users = {}
    for k, e in enumerate(exprs):
        for a in set(operands(e)):
            users.setdefault(a, []).append(6 + k)
    return users


def cone(exprs, outputs, node):
    """The gates that die with node (node included)."""
    refs = {}
    for e in exprs:
        for a in set(operands(e)):
            refs[a] = refs.get(a, 0) + 1
    dead = {node}
    stack = [node]
    while stack:
        n = stack.pop()
        for a in set(operands(exprs[n - 6])):
            refs[a] -= 1
            if refs[a] == 0 and a >= 6 and a not in outputs:
                dead.add(a)
                stack.append(a)
    return dead


def fanout(users, node):
    seen = {node}
    stack = [node]
    while stack:
        for u in users.get(stack.pop(), []):
            if u not in seen:
                seen.add(u)
                stack.append(u)
    return seen


def topological(exprs, outputs):
    """exprs in an order where every operand comes first, renumbered."""
    done = {k: k for k in range(6)}
    order = []
    waiting = list(range(len(exprs)))
    while waiting:
        rest = []
        for k in waiting:
            if all(a in done for a in operands(exprs[k])):
                done[6 + k] = None
                order.append(k)
            else:
                rest.append(k)
        waiting = rest
    renumber = {k: k for k in range(6)}
    for new, old in enumerate(order):
        renumber[6 + old] = 6 + new
    return [renumbered(exprs[old], renumber) for old in order], [renumber[o] for o in outputs]


def rewrite(exprs, outputs, finders):
    """Repeats, until none applies, the first saving rewrite: finders is a
    list of (gates it may add, finder(signals, target, care))."""
    exprs, outputs = prune(exprs, outputs)
    full = (1 << 64) - 1
    improved = True
    while improved:
        improved = False
        tts = signal_tts(exprs)
        users = users_of(exprs)
        for node in range(6 + len(exprs) - 1, 5, -1):
            dying = cone(exprs, outputs, node)
            barred = dying | fanout(users, node)
            allowed = [k for k in range(len(tts)) if k not in barred]
            for cost, finder in finders:
                if cost >= len(dying):
                    continue
                signals = Signals([tts[k] for k in allowed], [None] * len(allowed))
                found = finder(signals, tts[node], full)
                if found is None:
                    continue
                real = dict(enumerate(allowed))
                for p in range(len(allowed), len(signals.tt)):
                    real[p] = len(exprs) + 6 + (p - len(allowed))
                added = [renumbered(signals.expr[p], real) for p in range(len(allowed), len(signals.tt))]
                new = list(exprs) + added
                # node's users take the replacement instead; node then dies.
                target = real[found]
                new = [renumbered(e, {a: (target if a == node else a) for a in operands(e)}) if node in operands(e) else e
                       for e in new]
                new_outputs = [target if o == node else o for o in outputs]
                new, new_outputs = topological(new, new_outputs)
                new, new_outputs = prune(new, new_outputs)
                if len(new) < len(exprs):
                    exprs, outputs = new, new_outputs
                    improved = True
                    break
            if improved:
                break
    return exprs, outputs
