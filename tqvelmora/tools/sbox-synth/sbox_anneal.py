"""Local search over a whole circuit, by resynthesis with observability
don't-cares.

A move picks a gate at random and asks on which of the 64 inputs its value
reaches an output at all (flip the gate's truth table and see which output
bits change: one evaluation gives every input at once). Everywhere else its
value is free, so the gate and every gate only it needs may be replaced by
any signal that agrees with it there: an existing signal not computed from
it, one or two new gates, or a small multiplexer decomposition
(sbox_search.Builder) over the signals it may use. The move is kept when
the circuit does not grow, now and then also when it grows by a gate or
two, so that the search walks across plateaus and out of shallow minima.
"""

import time

from sbox_logic import FULL, Signals, apply, merge_luts, operands, prune, renumbered, signal_tts
from sbox_rewrite import cone, fanout, topological, users_of


# How often a move bars only the gate, not all that dies with it.
KEEP_CONE = 0.5


def observable(exprs, outputs, tts, node):
    """The inputs on which node's value decides some output."""
    flipped = list(tts)
    flipped[node] = ~tts[node] & FULL
    for k in range(node - 5, len(exprs)):
        flipped[6 + k] = apply(exprs[k], flipped)
    care = 0
    for o in outputs:
        care |= tts[o] ^ flipped[o]
    return care


def substitute(exprs, outputs, node, allowed, signals, found):
    """The circuit with node replaced by signal `found` of signals (built
    over the nodes `allowed`), pruned and in order."""
    real = dict(enumerate(allowed))
    for p in range(len(allowed), len(signals.tt)):
        real[p] = len(exprs) + 6 + (p - len(allowed))
    added = [renumbered(signals.expr[p], real) for p in range(len(allowed), len(signals.tt))]
    target = real[found]
    swap = {node: target}
    new = [renumbered(e, {a: swap.get(a, a) for a in operands(e)}) for e in list(exprs) + added]
    new_outputs = [swap.get(o, o) for o in outputs]
    new, new_outputs = topological(new, new_outputs)
    return prune(new, new_outputs)


def resynthesize(gate_set, exprs, outputs, rng, make_builder):
    """One move: a random gate made again under its don't-cares. Returns
    the new circuit, or None when nothing could be built."""
    node = 6 + rng.randrange(len(exprs))
    tts = signal_tts(exprs)
    care = observable(exprs, outputs, tts, node)
    barred = fanout(users_of(exprs), node)
    if rng.random() < KEEP_CONE:
        # Or only the gate itself is barred: its operands may be used again,
        # another way, which shifts the circuit without growing it.
        operand = rng.choice(operands(exprs[node - 6]))
        if operand >= 6:
            barred.add(operand)
    else:
        barred |= cone(exprs, outputs, node)
    allowed = [k for k in range(len(tts)) if k not in barred]
    signals = Signals([tts[k] for k in allowed], [("in", k) if k < 6 else None for k in allowed])
    builder = make_builder(rng)
    try:
        found = builder.build(signals, tts[node], care if care else FULL)
    except RecursionError:
        return None
    new, new_outputs = substitute(exprs, outputs, node, allowed, signals, found)
    if gate_set == "lut3":
        new, new_outputs = merge_luts(new, new_outputs)
    return new, new_outputs


def anneal(gate_set, exprs, outputs, seconds, rng, make_builder, score, uphill=(0.05, 0.01), stall=4000):
    """The best circuit met in about `seconds` of moves from (exprs,
    outputs). A move that adds d > 0 gates is taken with probability
    uphill[d - 1]; after `stall` moves without a new best the walk goes
    back to the best."""
    end = time.monotonic() + seconds
    current = (exprs, outputs)
    best, best_score = current, score(*current)
    since_best = 0
    while time.monotonic() < end:
        moved = resynthesize(gate_set, current[0], current[1], rng, make_builder)
        since_best += 1
        if moved is not None:
            delta = len(moved[0]) - len(current[0])
            if delta <= 0 or (delta <= len(uphill) and rng.random() < uphill[delta - 1]):
                current = moved
                if len(current[0]) <= len(best[0]):
                    s = score(*current)
                    if s < best_score:
                        best, best_score = current, s
                        since_best = 0
        if since_best > stall:
            current = best
            since_best = 0
    return best

