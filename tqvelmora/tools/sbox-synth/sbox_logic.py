"""Truth tables and gates for the S-box generator.

A signal is a 64-bit truth table over the box's 64 inputs: bit i is its
value for input value i. A gate is a tuple (op, operand, ...) whose
operands are node numbers; nodes 0..5 are the six inputs, node 6 + k is
gate k of a circuit.
"""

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


def evaluate(exprs, outputs):
    tts = list(INPUTS)
    for e in exprs:
        tts.append(apply(e, tts))
    return [tts[o] for o in outputs]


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
        tts = list(INPUTS)
        for e in exprs:
            tts.append(apply(e, tts))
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


def schedule(exprs, outputs):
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
