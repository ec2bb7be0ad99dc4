"""Randomised multiplexer decomposition with don't-cares, for one S-box.

A function wanted on a set of the 64 inputs (its care set) is found among
the signals built so far, made by one gate from them, or split on an input
variable v: one half (v = 0 or v = 1) is built first, then the other half
is joined to it by a gate that leaves the first half alone. How the join
treats the first half's values on the other half decides what is still
wanted there (the residual), which may be much less than the whole half:

  gates  f ^ (v & d), f | (v & d) or f & ~(v & d) (v inverted by andnot for
         the other half first): two gates;
  lut3   lut(v, f, d) with any function of f and d on the other half: one.

Signals built for earlier parts and outputs are reused wherever they agree
with what is wanted on its care set. The choices (output order, split
variable, which half first, join form) are drawn at random; many circuits
are built and the smallest kept, fewer live signals breaking ties.
"""

import random
import time

from sbox_logic import FULL, INPUTS, apply, fit_lut, lut_of, merge_luts, output_tts, prune


class Circuit:
    """Signals built so far; node k < 6 is input k."""

    def __init__(self):
        self.tt = list(INPUTS)
        self.expr = [("in", k) for k in range(6)]

    def add(self, tt, expr):
        self.tt.append(tt & FULL)
        self.expr.append(expr)
        return len(self.tt) - 1

    def mark(self):
        return len(self.tt)

    def undo(self, mark):
        del self.tt[mark:]
        del self.expr[mark:]


def find_gate(c, target, care):
    """A node equal to target on care, adding at most one two-input gate
    (and, or, xor, andnot, not), or None."""
    t = target & care
    masked = [a & care for a in c.tt]
    index = {}
    for i, a in enumerate(masked):
        if a == t:
            return i
        index.setdefault(a, i)
    for i, a in enumerate(masked):
        j = index.get(a ^ t)
        if j is not None and j != i:
            return c.add(c.tt[i] ^ c.tt[j], ("xor", i, j))
    over = [i for i, a in enumerate(masked) if t & ~a == 0]  # a covers t
    under = [i for i, a in enumerate(masked) if a & ~t == 0]  # a inside t
    for x, i in enumerate(over):
        for j in over[x + 1 :]:
            if masked[i] & masked[j] == t:
                return c.add(c.tt[i] & c.tt[j], ("and", i, j))
    for x, i in enumerate(under):
        for j in under[x + 1 :]:
            if masked[i] | masked[j] == t:
                return c.add(c.tt[i] | c.tt[j], ("or", i, j))
    apart = [i for i, a in enumerate(masked) if a & t == 0]
    for j in over:
        for i in apart:
            if masked[j] & ~masked[i] == t:
                return c.add(~c.tt[i] & c.tt[j], ("andnot", i, j))
    nt = ~target & care
    for i, a in enumerate(masked):
        if a == nt:
            return c.add(~c.tt[i], ("not", i))
    return None


def find_two_gates(c, target, care):
    """A node equal to target on care made of two new gates: one gate of an
    existing signal s and a new gate g of two existing signals. Returns the
    node or None."""
    t = target & care
    for i in range(len(c.tt)):
        s = c.tt[i] & care
        forms = [("xor", target ^ s, care)]
        if t & ~s == 0:
            forms.append(("and", target, care & s))
            forms.append(("andnot_g", ~target, care & s))
        if s & ~t == 0:
            forms.append(("or", target, care & ~s))
        if s & t == 0:
            forms.append(("andnot_s", target, care & ~s))
        for op, want, where in forms:
            mark = c.mark()
            g = find_gate(c, want, where)
            if g is None:
                continue
            if g < mark:  # an existing signal: find_gate would have seen it
                continue
            gt = c.tt[g]
            if op == "xor":
                return c.add(c.tt[i] ^ gt, ("xor", i, g))
            if op == "and":
                return c.add(c.tt[i] & gt, ("and", i, g))
            if op == "or":
                return c.add(c.tt[i] | gt, ("or", i, g))
            if op == "andnot_s":
                return c.add(~c.tt[i] & gt, ("andnot", i, g))
            return c.add(~gt & c.tt[i], ("andnot", g, i))
    return None


def find_lut(c, target, care, since=0):
    """A node equal to target on care, adding at most one LUT of three
    existing signals, or None. Only combinations with a node numbered
    since or later are tried (those before were tried already)."""
    t = target & care
    tts = c.tt
    n = len(tts)
    u = [(x ^ t) & care for x in tts]  # where each signal is wrong
    for k in range(since, n):
        if u[k] == 0:
            return k
    for i in range(n):
        a1 = tts[i] & care
        a0 = care & ~tts[i]
        for j in range(i + 1, n):
            b = tts[j]
            mixed = []
            for r in (a0 & ~b, a0 & b, a1 & ~b, a1 & b):
                hit = r & t
                if hit and hit != r:
                    mixed.append(r)
            if not mixed:
                if j >= since:
                    return _add_lut(c, i, j, i, target, care)
                continue
            r = mixed[0]
            for k in range(n) if j >= since else range(since, n):
                x = u[k] & r
                if x and x != r:
                    continue
                for m in mixed[1:]:
                    x = u[k] & m
                    if x and x != m:
                        break
                else:
                    return _add_lut(c, i, j, k, target, care)
    return None


def _add_lut(c, i, j, k, target, care):
    imm = fit_lut(c.tt[i], c.tt[j], c.tt[k], target, care)
    return c.add(lut_of(c.tt[i], c.tt[j], c.tt[k], imm), ("lut", i, j, k, imm))


class Builder:
    def __init__(self, gate_set, rng, widths=(), deep_find=0):
        self.deep_find = deep_find
        self.lut = gate_set == "lut3"
        self.widths = widths
        self.find = find_lut if self.lut else find_gate
        self.rng = rng

    def build(self, c, target, care, depth=0):
        found = self.find(c, target, care)
        if found is not None:
            return found
        if not self.lut and depth < self.deep_find:
            found = find_two_gates(c, target, care)
            if found is not None:
                return found
        rng = self.rng
        split = [v for v in range(6) if care & INPUTS[v] and care & ~INPUTS[v]]
        choices = [(v, low_first) for v in split for low_first in (True, False)]
        width = self.widths[depth] if depth < len(self.widths) else 1
        if width < len(choices):
            choices = rng.sample(choices, width)
        best = None
        for v, low_first in choices:
            mark = c.mark()
            node = self._split(c, target, care, v, low_first, depth)
            size = c.mark() - mark
            if best is None or size < best[0]:
                best = (size, c.expr[mark:], node)
            if len(choices) > 1:
                c.undo(mark)
        if len(choices) > 1:
            for e in best[1]:
                c.add(apply(e, c.tt), e)
        return best[2]

    def _split(self, c, target, care, v, low_first, depth):
        high = care & INPUTS[v]
        low = care & ~INPUTS[v]
        first, second = (low, high) if low_first else (high, low)
        mark = c.mark()
        f = self.build(c, target, first, depth + 1)
        again = find_lut(c, target, care, mark) if self.lut else self.find(c, target, care)
        if again is not None:
            return again
        ft = c.tt[f]
        if self.lut:
            return self._join_lut(c, v, f, ft, target, first, second, depth)
        return self._join_gates(c, v, f, ft, target, second, low_first, depth)

    def _join_gates(self, c, v, f, ft, target, second, first_is_low, depth):
        forms = [("xor", ft ^ target, second)]
        if ft & ~target & second == 0:  # f never 1 where 0 is wanted
            forms.append(("or", target, second & ~ft))
        if target & ~ft & second == 0:  # f never 0 where 1 is wanted
            forms.append(("and", ~target, second & ft))
        if len(forms) > 1 and self.rng.random() < 0.7:
            forms.sort(key=lambda form: bin(form[2]).count("1"))
            op, want, where = forms[0]
        else:
            op, want, where = self.rng.choice(forms)
        d = self.build(c, want, where, depth + 1)
        if first_is_low:
            sel = c.add(c.tt[v] & c.tt[d], ("and", v, d))
        else:
            sel = c.add(~c.tt[v] & c.tt[d], ("andnot", v, d))
        if op == "xor":
            return c.add(ft ^ c.tt[sel], ("xor", f, sel))
        if op == "or":
            return c.add(ft | c.tt[sel], ("or", f, sel))
        return c.add(~c.tt[sel] & ft, ("andnot", sel, f))

    def _join_lut(self, c, v, f, ft, target, first, second, depth):
        # On the second half the result is h(f, d): where f = x and the
        # wanted value is constant, h(x, .) is that constant and d is free;
        # elsewhere h(x, d) = d or ~d, drawn at random.
        rng = self.rng
        want = 0
        where = 0
        for x_mask in (~ft & second, ft & second):
            part = target & x_mask
            if part == 0 or part == x_mask:
                continue
            where |= x_mask
            want |= (part if rng.random() < 0.5 else ~target & x_mask)
        if where == 0:
            d = f
        else:
            d = self.build(c, want, where, depth + 1)
        # v selects f on the first half, h(f, d) on the second.
        vt, dt = c.tt[v], c.tt[d]
        imm = fit_lut(vt, ft, dt, target, first | second)
        return c.add(lut_of(vt, ft, dt, imm), ("lut", v, f, d, imm))


def build_circuit(gate_set, box, rng, tries=6, widths=(), deep_find=0):
    """One randomised circuit: the outputs in a random order, each the
    smallest of a few random builds on top of the outputs before it."""
    wanted = output_tts(box)
    c = Circuit()
    outs = {}
    b = Builder(gate_set, rng, widths, deep_find)
    order = list(range(4))
    rng.shuffle(order)
    for j in order:
        best = None
        for _ in range(tries):
            mark = c.mark()
            node = b.build(c, wanted[j], FULL)
            exprs = c.expr[6:]
            kept, _ = prune(exprs, list(outs.values()) + [node])
            size = len(kept)
            if best is None or size < best[0]:
                best = (size, c.expr[mark:], node)
            c.undo(mark)
        for e in best[1]:
            c.add(apply(e, c.tt), e)
        outs[j] = best[2]
    exprs, outputs = prune(c.expr[6:], [outs[j] for j in range(4)])
    if gate_set == "lut3":
        exprs, outputs = merge_luts(exprs, outputs)
    return exprs, outputs


# How widely a build looks: (tries per output, choices tried at each depth,
# depth down to which two-gate matches are sought).
EFFORTS = {
    "gates": [(1, (12, 4, 2), 6), (1, (12, 4, 2), 1), (2, (12, 4, 2), 2), (1, (12, 6, 3, 2), 1), (4, (6, 3), 1)],
    "lut3": [(1, (4, 2), 0), (2, (2,), 0), (4, (), 0), (1, (12, 2), 0)],
}


def search(gate_set, box, seconds, seed, score):
    """The best circuit found in about `seconds`: (exprs, outputs), ranked
    by score(exprs, outputs)."""
    rng = random.Random(seed)
    best = None
    end = time.monotonic() + seconds
    while best is None or time.monotonic() < end:
        tries, widths, deep_find = rng.choice(EFFORTS[gate_set])
        exprs, outputs = build_circuit(gate_set, box, rng, tries, widths, deep_find)
        s = score(exprs, outputs)
        if best is None or s < best[0]:
            best = (s, exprs, outputs)
    return best[1], best[2]
