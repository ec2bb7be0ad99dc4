"""Whole rounds of gates in one order, for cores with 16 vector registers
(AVX2).

A box's circuit is a narrow chain: one box at a time leaves the core
waiting on the gates' latency (on Zen 5 it takes some ten independent
chains to issue four logic operations a cycle), and the core's scheduler
sees only about one box ahead. Boxes side by side give it the chains, but
two whole boxes hold more signals than 16 registers, and the compiler's
spills then cost more than the overlap wins. So:

  - each box's gates go in the order that, of those a beam search finds,
    holds the fewest signals at once when an input is loaded (and keyed)
    just before its first use and an output is XORed into the other half as
    soon as it is computed (streamed_order, streamed_steps);
  - a round's eight boxes are then merged step by step (merged_round): a
    later box's step goes in where it can start sooner than the earlier
    box's, as long as what all of them hold stays within the registers.

Measured on Zen 5 against the boxes one after another: 81-83% of the
op-count limit instead of 76-78%; with 32 registers the same merge
(four boxes, 28 signals) reaches 87-88%.
"""

from sbox_logic import operands

BEAM = 200  # states kept per step: 1000 finds no better order for S1..S8
WIDTH = 4  # vector logic operations a cycle (Zen 3 to Zen 5)
LATENCY = 2  # cycles from one to the next that uses its result (Zen 5)
ROUND_REGISTERS = 13  # signals the merged boxes may hold; measured best of 12..16
ROUND_ACTIVE = 3  # boxes that a step may come from; measured best of 2..4
# The order of the boxes in the even and the odd rounds' code: each round's
# first boxes take their inputs from the boxes that the round before
# finished first.
ROUND_BOX_ORDERS = {"even": (0, 2, 1, 3, 5, 6, 7, 4), "odd": (7, 4, 6, 5, 1, 3, 0, 2)}


def _popcount(x):
    return bin(x).count("1")


def streamed_order(exprs, beam=BEAM):
    """(order of the gates, most signals live at once) for the streamed
    form. Live signals are bits of a mask: node k is bit k."""
    n = len(exprs)
    args = [tuple(dict.fromkeys(operands(e))) for e in exprs]
    users = {}
    for k, a in enumerate(args):
        for v in a:
            users[v] = users.get(v, 0) | (1 << k)

    def step(state, k):
        done, live, peak, order = state
        live |= sum(1 << a for a in args[k] if a < 6)  # loaded now
        before = _popcount(live)
        done |= 1 << k
        live |= 1 << (6 + k)
        for v in args[k] + (6 + k,):
            if users.get(v, 0) & ~done == 0:
                live &= ~(1 << v)  # its last use, or an output handed on
        return done, live, max(peak, before, _popcount(live)), order + (k,)

    states = [(0, 0, 0, ())]
    for _ in range(n):
        best = {}
        for state in states:
            done = state[0]
            for k in range(n):
                if done >> k & 1 or any(a >= 6 and not done >> (a - 6) & 1 for a in args[k]):
                    continue
                new = step(state, k)
                rank = (new[2], _popcount(new[1]))
                if new[0] not in best or rank < best[new[0]][0]:
                    best[new[0]] = (rank, new)
        states = [s for _, s in sorted(best.values(), key=lambda r: (r[0], r[1][3]))[:beam]]
    return list(states[0][3]), states[0][2]


def streamed_steps(exprs, outputs, order):
    """The order as steps ("in", m), ("gate", k), ("out", j): each input
    just before the first gate that uses it, each output just after the
    gate that computes it."""
    loaded, steps = set(), []
    for j, o in enumerate(outputs):
        if o < 6:  # an input as it is: no box has one, but it is sound
            if o not in loaded:
                loaded.add(o)
                steps.append(("in", o))
            steps.append(("out", j))
    for k in order:
        for a in dict.fromkeys(operands(exprs[k])):
            if a < 6 and a not in loaded:
                loaded.add(a)
                steps.append(("in", a))
        steps.append(("gate", k))
        steps.extend(("out", j) for j, o in enumerate(outputs) if o == 6 + k)
    return steps


def _step_args(exprs, outputs, step):
    kind, k = step
    if kind == "in":
        return []
    return list(dict.fromkeys(operands(exprs[k]))) if kind == "gate" else [outputs[k]]


def live_profile(exprs, outputs, steps):
    """The signals live after each step of a box's streamed steps."""
    uses = {}
    for step in steps:
        for a in _step_args(exprs, outputs, step):
            uses[a] = uses.get(a, 0) + 1
    live, profile = set(), []
    for kind, k in steps:
        if kind == "in":
            live.add(k)
        else:
            for a in _step_args(exprs, outputs, (kind, k)):
                uses[a] -= 1
                if uses[a] == 0:
                    live.discard(a)
            if kind == "gate" and uses.get(6 + k, 0) > 0:
                live.add(6 + k)
        profile.append(len(live))
    return profile


def merged_round(circuits, box_order, registers=ROUND_REGISTERS, active=ROUND_ACTIVE):
    """The steps of a round's boxes, (box, step), merged into one list.

    The boxes start in box_order, each box's own steps in its streamed
    order. Each step comes from one of the first `active` unfinished boxes:
    the one whose step can go soonest in a model of the core (gates of
    LATENCY cycles, WIDTH a cycle, in the list's order), the earliest box on
    a tie; but a later box may take a step only if every box before it can
    still reach its own most live signals to come within `registers`. So the
    core sees up to `active` boxes' independent chains at once, and the
    compiler has registers for all that is live."""
    steps = {b: streamed_steps(*circuits[b], streamed_order(circuits[b][0])[0]) for b in box_order}
    profile = {b: live_profile(*circuits[b], steps[b]) for b in box_order}
    to_come = {b: [max(profile[b][i:]) for i in range(len(profile[b]))] + [0] for b in box_order}
    at = {b: 0 for b in box_order}
    ready_at, merged, waiting = {}, [], list(box_order)

    def held(b):
        return profile[b][at[b] - 1] if at[b] > 0 else 0

    def ready(b):
        args = _step_args(*circuits[b], steps[b][at[b]])
        return max([ready_at[(b, a)] + LATENCY for a in args] + [len(merged) / WIDTH])

    while waiting:
        choice, soonest = waiting[0], ready(waiting[0])
        for i in range(1, min(active, len(waiting))):
            b = waiting[i]
            need = (sum(to_come[x][at[x]] for x in waiting[:i]) + profile[b][at[b]] +
                    sum(held(x) for x in waiting[i + 1 : active]))
            if need <= registers and ready(b) < soonest:
                choice, soonest = b, ready(b)
        kind, k = steps[choice][at[choice]]
        if kind != "out":
            ready_at[(choice, k if kind == "in" else 6 + k)] = soonest
        merged.append((choice, (kind, k)))
        at[choice] += 1
        if at[choice] == len(steps[choice]):
            waiting.remove(choice)
    return merged
