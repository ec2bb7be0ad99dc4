"""Local rewriting of a found circuit: a gate whose computation needs gates
nothing else uses (its fanout-free cone) is made again, when it can be,
from other signals with fewer gates, and the cone goes. The gate need
agree only where its value reaches an output (its don't-cares)."""

from sbox_logic import FULL, Signals, observable, operands, prune, renumbered, signal_tts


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


def splice(exprs, outputs, node, allowed, signals, found):
    """The circuit with node replaced by signal `found` of signals, a
    Signals whose first nodes are the circuit's nodes `allowed` and whose
    others are gates added over them: those gates join the circuit, node's
    users take `found` instead, and what then serves no output goes.
    Returns (exprs, outputs), pruned and in order."""
    real = dict(enumerate(allowed))
    for p in range(len(allowed), len(signals.tt)):
        real[p] = len(exprs) + 6 + (p - len(allowed))
    added = [renumbered(signals.expr[p], real) for p in range(len(allowed), len(signals.tt))]
    swap = {node: real[found]}
    new = [renumbered(e, {a: swap.get(a, a) for a in operands(e)}) for e in list(exprs) + added]
    new_outputs = [swap.get(o, o) for o in outputs]
    new, new_outputs = topological(new, new_outputs)
    return prune(new, new_outputs)


def rewrite(exprs, outputs, finders, dont_cares=True):
    """Repeats, until none applies, the first saving rewrite: finders is a
    list of (gates it may add, finder(signals, target, care)). A gate needs
    to be made again only where its value reaches an output (with
    dont_cares; else on all 64 inputs), and a signal there is that agrees
    with it there replaces it for nothing."""
    exprs, outputs = prune(exprs, outputs)
    improved = True
    while improved:
        improved = False
        tts = signal_tts(exprs)
        users = users_of(exprs)
        for node in range(6 + len(exprs) - 1, 5, -1):
            dying = cone(exprs, outputs, node)
            barred = dying | fanout(users, node)
            allowed = [k for k in range(len(tts)) if k not in barred]
            care = observable(exprs, outputs, tts, node) if dont_cares else FULL
            t = tts[node] & care
            same = [k for k in allowed if tts[k] & care == t]
            if same:
                exprs, outputs = splice(exprs, outputs, node, allowed,
                                        Signals([tts[k] for k in allowed], [None] * len(allowed)), allowed.index(same[0]))
                improved = True
                break
            for cost, finder in finders:
                if cost >= len(dying):
                    continue
                signals = Signals([tts[k] for k in allowed], [None] * len(allowed))
                found = finder(signals, tts[node], care)
                if found is None:
                    continue
                new, new_outputs = splice(exprs, outputs, node, allowed, signals, found)
                if len(new) < len(exprs):
                    exprs, outputs = new, new_outputs
                    improved = True
                    break
            if improved:
                break
    return exprs, outputs
