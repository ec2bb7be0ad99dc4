"""Truth tables and gates for the S-box generator.

A signal is a 64-bit truth table over the box's 64 inputs: bit i is its
value for input value i. A gate is a tuple (op, operand, ...) whose
operands are node numbers; nodes 0..5 are the six inputs, node 6 + k is
gate k of a circuit.
"""

import itertools

FULL = (1 << 64) - 1


def input_tt(k):
    """Truth table of input bit k (0 = the box's first input, the most
    significant of its six): bit i is set when input value i has it."""
    return sum(1 << i for i in range(64) if (i >> (5 - k)) & 1)


INPUTS = [input_tt(k) for k in range(6)]


def output_tts(box):
    """The four output bits' truth tables (0 = most significant bit)."""
    tts = [0, 0, 0, 0]
    for i in range(64):
        row = ((i >> 4) & 2) | (i & 1)
        col = (i >> 1) & 15
        value = box[16 * row + col]
        for j in range(4):
            if (value >> (3 - j)) & 1:
                tts[j] |= 1 << i
    return tts


def lut_of(tt_a, tt_b, tt_c, imm):
    """vpternlog: bit 4a + 2b + c of imm is the result for inputs a, b, c."""
    out = 0
    for p in range(8):
        if (imm >> p) & 1:
            a = tt_a if p & 4 else ~tt_a
            b = tt_b if p & 2 else ~tt_b
            cc = tt_c if p & 1 else ~tt_c
            out |= a & b & cc
    return out & FULL


def fit_lut(tt_a, tt_b, tt_c, target, care=FULL):
    """The immediate of a LUT on a, b, c that equals target on care, or
    None. Patterns of (a, b, c) absent from care come out 0."""
    imm = 0
    for p in range(8):
        m = care & (tt_a if p & 4 else ~tt_a) & (tt_b if p & 2 else ~tt_b) & (tt_c if p & 1 else ~tt_c)
        if m == 0:
            continue
        hit = target & m
        if hit == m:
            imm |= 1 << p
        elif hit:
            return None
    return imm


class Signals:
    """Signals built so far: their truth tables and the gate of each (None or
    ("in", k) for those given), with add() for a new gate and mark()/undo()
    to take back a tentative part."""

    def __init__(self, tts, exprs):
        self.tt = list(tts)
        self.expr = list(exprs)

    def add(self, tt, expr):
        self.tt.append(tt & FULL)
        self.expr.append(expr)
        return len(self.tt) - 1

    def mark(self):
        return len(self.tt)

    def undo(self, mark):
        del self.tt[mark:]
        del self.expr[mark:]


def apply(e, tts):
    """The truth table of gate e, given those of all nodes before it."""
    op = e[0]
    if op == "and":
        return tts[e[1]] & tts[e[2]]
    if op == "or":
        return tts[e[1]] | tts[e[2]]
    if op == "xor":
        return tts[e[1]] ^ tts[e[2]]
    if op == "andnot":
        return ~tts[e[1]] & tts[e[2]] & FULL
    if op == "not":
        return ~tts[e[1]] & FULL
    if op == "lut":
        return lut_of(tts[e[1]], tts[e[2]], tts[e[3]], e[4])
    raise ValueError("unknown gate " + repr(e))


def operands(e):
    return e[1:4] if e[0] == "lut" else e[1:]


def renumbered(e, renumber):
    if e[0] == "lut":
        return ("lut", renumber[e[1]], renumber[e[2]], renumber[e[3]], e[4])
    return (e[0],) + tuple(renumber[a] for a in e[1:])


def signal_tts(exprs):
    """The truth tables of every node: the six inputs, then each gate."""
    tts = list(INPUTS)
    for e in exprs:
        tts.append(apply(e, tts))
    return tts


def evaluate(exprs, outputs):
    tts = signal_tts(exprs)
    return [tts[o] for o in outputs]


def observable(exprs, outputs, tts, node):
    """The inputs on which node's value decides some output: flipping its
    truth table shows every input at once. tts are all nodes' tables."""
    flipped = list(tts)
    flipped[node] = ~tts[node] & FULL
    for k in range(node - 5, len(exprs)):
        flipped[6 + k] = apply(exprs[k], flipped)
    care = 0
    for o in outputs:
        care |= tts[o] ^ flipped[o]
    return care


def prune(exprs, outputs):
    """Drops gates no output needs; returns (exprs, outputs) renumbered,
    the gates kept in their order."""
    live = set(outputs)
    for k in range(len(exprs) - 1, -1, -1):
        if 6 + k in live:
            live.update(operands(exprs[k]))
    renumber = {k: k for k in range(6)}
    kept = []
    for k, e in enumerate(exprs):
        if 6 + k in live:
            renumber[6 + k] = 6 + len(kept)
            kept.append(renumbered(e, renumber))
    return kept, [renumber[o] for o in outputs]


def merge_luts(exprs, outputs):
    """Folds a LUT into every gate that uses it when each of them still has
    at most three distinct operands afterwards (no output may be folded
    away). Repeats until nothing folds; returns the pruned circuit."""
    exprs = list(exprs)
    changed = True
    while changed:
        changed = False
        tts = signal_tts(exprs)
        for k in range(len(exprs) - 1, -1, -1):
            node = 6 + k
            if node in outputs:
                continue
            users = [u for u in range(k + 1, len(exprs)) if node in operands(exprs[u])]
            if not users:
                continue
            rewritten = []
            for u in users:
                args = [a for a in dict.fromkeys(operands(exprs[u])) if a != node]
                for a in operands(exprs[k]):
                    if a not in args:
                        args.append(a)
                if len(args) > 3:
                    break
                while len(args) < 3:
                    args.append(args[0])
                imm = fit_lut(tts[args[0]], tts[args[1]], tts[args[2]], tts[6 + u])
                rewritten.append((u, ("lut", args[0], args[1], args[2], imm)))
            if len(rewritten) < len(users):
                continue
            for u, e in rewritten:
                exprs[u] = e
            exprs, outputs = prune(exprs, outputs)
            changed = True
            break
    return exprs, outputs


def peak_live(exprs, outputs):
    """Most signals live at once when the gates run in order: the inputs
    count until their last use, the outputs until the end."""
    last = {}
    for k, e in enumerate(exprs):
        for a in operands(e):
            last[a] = k
    for o in outputs:
        last[o] = len(exprs)
    live = sum(1 for k in range(6) if k in last)
    peak = live
    for k, e in enumerate(exprs):
        live += 1
        peak = max(peak, live)
        for a in set(operands(e)):
            if last[a] == k:
                live -= 1
    return peak


def _depth_first(exprs, outputs, output_order):
    """Gate order: each output's cone in turn, depth first, the operand
    with the bigger cone first (its result then waits the least)."""
    size = {}
    for k, e in enumerate(exprs):
        size[6 + k] = 1 + sum(size.get(a, 0) for a in set(operands(e)))
    order, done = [], set(range(6))

    def visit(node):
        stack = [(node, False)]
        while stack:
            n, expanded = stack.pop()
            if n in done:
                continue
            if expanded:
                done.add(n)
                order.append(n - 6)
                continue
            stack.append((n, True))
            args = sorted(set(operands(exprs[n - 6])), key=lambda a: size.get(a, 0))
            for a in args:  # the biggest is popped first
                if a not in done:
                    stack.append((a, False))

    for j in output_order:
        visit(outputs[j])
    return order


def _reordered(exprs, outputs, order):
    renumber = {k: k for k in range(6)}
    for new, old in enumerate(order):
        renumber[6 + old] = 6 + new
    return [renumbered(exprs[old], renumber) for old in order], [renumber[o] for o in outputs]


def schedule(exprs, outputs):
    """The gates in the order, of those tried, that keeps the fewest
    signals live at once (peak_live): the greedy order below, and each
    output order of _depth_first. Returns (exprs, outputs, peak)."""
    best = _greedy_schedule(exprs, outputs)
    for output_order in itertools.permutations(range(4)):
        e, o = _reordered(exprs, outputs, _depth_first(exprs, outputs, output_order))
        peak = peak_live(e, o)
        if peak < best[2]:
            best = (e, o, peak)
    return best


def _greedy_schedule(exprs, outputs):
    """The same gates in an order that keeps few signals live at once:
    each step takes, of the gates whose operands are ready, the one that
    ends the most operands' lives, then the one using the newest signal.
    Returns (exprs, outputs, most signals live at once); the inputs count
    as live until their last use, the outputs until the end."""
    remaining = {}
    for e in exprs:
        for a in set(operands(e)):
            remaining[a] = remaining.get(a, 0) + 1
    for o in outputs:
        remaining[o] = remaining.get(o, 0) + len(exprs) + 1
    position = {k: -1 for k in range(6)}  # when each node was computed
    live = sum(1 for k in range(6) if remaining.get(k))
    peak = live
    order = []
    waiting = set(range(len(exprs)))
    while waiting:
        best = None
        for k in waiting:
            args = set(operands(exprs[k]))
            if any(a not in position for a in args):
                continue
            ends = sum(1 for a in args if remaining[a] == 1)
            key = (-ends, -max(position[a] for a in args), k)
            if best is None or key < best[0]:
                best = (key, k)
        k = best[1]
        waiting.remove(k)
        live += 1
        peak = max(peak, live)
        for a in set(operands(exprs[k])):
            remaining[a] -= 1
            if remaining[a] == 0:
                live -= 1
        if not remaining.get(6 + k):
            live -= 1  # unused: cannot happen in a pruned circuit
        position[6 + k] = len(order)
        order.append(k)
    renumber = {k: k for k in range(6)}
    for new, old in enumerate(order):
        renumber[6 + old] = 6 + new
    result = [renumbered(exprs[old], renumber) for old in order]
    return result, [renumber[o] for o in outputs], peak


def heights(exprs, outputs):
    """Each node's longest path, in gates, to an output that needs it."""
    height = {}
    for k in range(len(exprs) - 1, -1, -1):
        node = 6 + k
        if node not in height:
            height[node] = 0
        for a in set(operands(exprs[k])):
            height[a] = max(height.get(a, 0), height[node] + 1)
    return height

