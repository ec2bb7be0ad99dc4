"""Local search over a whole circuit, by resynthesis with observability
don't-cares.

A move picks a gate at random and asks on which of the 64 inputs its value
reaches an output at all (flip the gate's truth table and see which output
bits change: one evaluation gives every input at once). Everywhere else its
value is free, so the gate and every gate only it needs may be replaced by
any signal that agrees with it there: an existing signal not computed from
it, one or two new gates, or a small multiplexer decomposition
(sbox_search.Builder) over the signals it may use. Half the moves bar the
gate and all that dies with it from the replacement, so that it must be
made another way; the others bar only the gate and one of its operands,
which lets the circuit drift without growing. Where the build takes more
than three gates, every way of making the gate with three is tried
(sbox_exact). A pair move makes a gate again, then one that shared an
operand with it, and is taken or not as a whole. Now and then the NOTs of
a circuit are moved to where they cost least (sbox_polarity). For LUTs a
move may also fold a LUT into the gates that use it (absorb), each under
its own don't-cares.
A move is kept when the circuit does not grow, now and then also when it
grows by a gate or two; after a long time without a new best the walk
starts again from a bigger step (one output built anew, in sbox_search),
so that it leaves the basin it has been searching.
"""

import time

from sbox_logic import FULL, Signals, apply, fit_lut, merge_luts, observable, operands, prune, signal_tts
from sbox_exact import find_three_gates
from sbox_polarity import fewest_nots
from sbox_rewrite import cone, fanout, splice, users_of


# How often a move bars only the gate, not all that dies with it.
KEEP_CONE = 0.5
# How often a LUT move is an absorb() rather than a resynthesis.
ABSORB = 0.3
# How often a move is a pair_move().
PAIR = 0.3
# How often a circuit a move gives has its NOTs moved (sbox_polarity).
MOVE_NOTS = 0.05


def resynthesize(gate_set, exprs, outputs, rng, make_builder, node=None, follow=()):
    """One move: gate `node` (drawn at random when None) made again under
    its don't-cares. Returns the new circuit, or None when nothing could be
    built; with `follow`, nodes to keep and track, (exprs, outputs, their
    new numbers)."""
    if node is None:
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
    mark = signals.mark()
    try:
        found = builder.build(signals, tts[node], care if care else FULL)
    except RecursionError:
        return None
    if gate_set == "gates" and signals.mark() - mark > 3:
        # Three gates may do where the random build took more: look at
        # every way they can.
        built = signals.expr[mark:]
        signals.undo(mark)
        exact = find_three_gates(signals, tts[node], care if care else FULL)
        if exact is not None:
            found = exact
        else:
            for e in built:
                signals.add(apply(e, signals.tt), e)
    new, new_outputs = splice(exprs, list(outputs) + list(follow), node, allowed, signals, found)
    if gate_set == "lut3":
        new, new_outputs = merge_luts(new, new_outputs)
    if follow:
        return new, new_outputs[: len(outputs)], new_outputs[len(outputs) :]
    return new, new_outputs


def pair_move(gate_set, exprs, outputs, rng, make_builder):
    """Two moves as one: a random gate made again, then a gate that shared
    an operand with it, which may now have that operand to itself and so
    be able to make it die. Taken or not as a whole, so that the first
    move may grow the circuit for what the second saves."""
    node = 6 + rng.randrange(len(exprs))
    users = users_of(exprs)
    near = sorted({u for a in operands(exprs[node - 6]) for u in users.get(a, []) if u != node})
    if not near:
        return None
    other = rng.choice(near)
    first = resynthesize(gate_set, exprs, outputs, rng, make_builder, node, [other])
    if first is None:
        return None
    return resynthesize(gate_set, first[0], first[1], rng, make_builder, first[2][0])


def absorb(exprs, outputs, rng):
    """A LUT move: a random LUT's operands taken into each gate that uses
    it, where that gate then still has at most three operands and agrees
    with itself wherever it is observable. One user at a time, so that each
    step keeps every output; the LUT goes when no user is left."""
    node = 6 + rng.randrange(len(exprs))
    if node in outputs:
        return None
    exprs = list(exprs)
    inner = operands(exprs[node - 6])
    for u in range(node - 5, len(exprs)):
        e = exprs[u]
        if node not in operands(e):
            continue
        args = [a for a in dict.fromkeys(operands(e)) if a != node]
        for a in inner:
            if a not in args:
                args.append(a)
        if len(args) > 3:
            return None
        while len(args) < 3:
            args.append(args[0])
        tts = signal_tts(exprs)
        care = observable(exprs, outputs, tts, 6 + u)
        imm = fit_lut(tts[args[0]], tts[args[1]], tts[args[2]], tts[6 + u], care)
        if imm is None:
            return None
        exprs[u] = ("lut", args[0], args[1], args[2], imm)
    return prune(exprs, outputs)


def anneal(gate_set, exprs, outputs, seconds, rng, make_builder, score, perturb=None, uphill=(0.15, 0.03),
           stall=1500):
    """The best circuit met in about `seconds` of moves from (exprs,
    outputs). A move that adds d > 0 gates is taken with probability
    uphill[d - 1] (taken more often than 1 in 20 and 1 in 100, the walks
    found more). After `stall` moves without a new best the walk starts
    again from perturb(c) (or c itself), c the best circuit or the current
    one if it is as small: a bigger step, such as one output built anew,
    that the moves then shrink again."""
    end = time.monotonic() + seconds
    current = (exprs, outputs)
    best, best_score = current, score(*current)
    since_best = 0
    while time.monotonic() < end:
        if gate_set == "lut3" and rng.random() < ABSORB:
            moved = absorb(current[0], current[1], rng)
        elif rng.random() < PAIR:
            moved = pair_move(gate_set, current[0], current[1], rng, make_builder)
        else:
            moved = resynthesize(gate_set, current[0], current[1], rng, make_builder)
        since_best += 1
        if moved is not None:
            delta = len(moved[0]) - len(current[0])
            if delta <= 0 or (delta <= len(uphill) and rng.random() < uphill[delta - 1]):
                current = moved
                if gate_set == "gates" and rng.random() < MOVE_NOTS:
                    current = fewest_nots(*current)
                if len(current[0]) <= len(best[0]):
                    s = score(*current)
                    if s < best_score:
                        best, best_score = current, s
                        since_best = 0
        if since_best > stall:
            base = current if len(current[0]) <= len(best[0]) else best
            current = perturb(*base) if perturb else base
            since_best = 0
    return best
