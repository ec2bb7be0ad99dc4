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

from sbox_logic import FULL, INPUTS, Signals, apply, fit_lut, lut_of, merge_luts, output_tts, prune
from sbox_anneal import anneal
from sbox_rewrite import rewrite
from sbox_exact import find_three_gates
from sbox_find import find_gate, find_lut, find_two_gates
from sbox_polarity import fewest_nots


class Circuit(Signals):
    """Signals built so far; node k < 6 is input k."""

    def __init__(self):
        super().__init__(INPUTS, [("in", k) for k in range(6)])


def live_since(c, mark, node):
    """How many of the nodes from mark on node needs."""
    seen = set()
    stack = [node]
    while stack:
        n = stack.pop()
        if n >= mark and n not in seen:
            seen.add(n)
            e = c.expr[n]
            stack.extend(e[1:4] if e[0] == "lut" else e[1:])
    return len(seen)


class Builder:
    exact = True


    def __init__(self, gate_set, rng, widths=(), deep_find=0, signal_splits=0.0, decompose=False):
        self.decompose = decompose
        self.deep_find = deep_find
        self.signal_splits = signal_splits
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
        if self.signal_splits and len(c.tt) > 6 and rng.random() < self.signal_splits:
            # Now and then a signal built already, not an input, as selector.
            s = rng.randrange(6, len(c.tt))
            if care & c.tt[s] and care & ~c.tt[s]:
                split.append(s)
        choices = [(v, low_first) for v in split for low_first in (True, False)]
        if self.decompose:
            choices += self._lut_decompositions(c, target, care) if self.lut else self._decompositions(c, target, care)
        width = self.widths[depth] if depth < len(self.widths) else 1
        if width < len(choices):
            choices = rng.sample(choices, width)
        best = None
        for v, how in choices:
            mark = c.mark()
            if isinstance(how, str):
                node = self._decompose(c, target, care, v, how, depth)
            else:
                node = self._split(c, target, care, v, how, depth)
            size = live_since(c, mark, node) if self.exact else c.mark() - mark
            if best is None or size < best[0]:
                best = (size, c.expr[mark:], node)
            if len(choices) > 1:
                c.undo(mark)
        if len(choices) > 1:
            for e in best[1]:
                c.add(apply(e, c.tt), e)
        return best[2]

    def _decompositions(self, c, target, care):
        """(s, form) for the built signals s that fix the wanted value on
        part of care: where s = 0 if it covers the wanted ones, where s = 1
        if it lies inside them or outside them."""
        t = target & care
        found = []
        for i in range(6, len(c.tt)):
            s = c.tt[i] & care
            if s == 0 or s == care:
                continue
            if t & ~s == 0:
                found.append((i, "and" if self.rng.random() < 0.5 else "andnot_g"))
            elif s & ~t == 0:
                found.append((i, "or"))
            elif s & t == 0:
                found.append((i, "andnot_s"))
        return found

    def _lut_decompositions(self, c, target, care, keep=4):
        """(pair, "lut") for the pairs of signals a, b on whose patterns the
        wanted function is constant over most of care: lut(a, b, h) needs h
        only on the rest. The best few."""
        t = target & care
        tts = c.tt
        n = len(tts)
        ranked = []
        for i in range(n):
            a1 = tts[i] & care
            a0 = care & ~tts[i]
            for j in range(i + 1, n):
                b = tts[j]
                open_ = 0
                for r in (a0 & ~b, a0 & b, a1 & ~b, a1 & b):
                    hit = r & t
                    if hit and hit != r:
                        open_ |= r
                if open_ and open_ != care:
                    ranked.append((bin(open_).count("1"), self.rng.random(), (i, j)))
        ranked.sort()
        return [(pair, "lut") for _, _, pair in ranked[:keep]]

    def _decompose(self, c, target, care, i, form, depth):
        """target as s op h, h wanted only where s leaves it open."""
        if form == "lut":
            a, b = i
            ta, tb = c.tt[a], c.tt[b]
            t = target & care
            want, where = 0, 0
            for r in (care & ~ta & ~tb, care & ~ta & tb, care & ta & ~tb, care & ta & tb):
                hit = r & t
                if hit and hit != r:
                    where |= r
                    want |= hit if self.rng.random() < 0.5 else r & ~t
            h = self.build(c, want, where, depth + 1)
            th = c.tt[h]
            imm = fit_lut(ta, tb, th, target, care)
            return c.add(lut_of(ta, tb, th, imm), ("lut", a, b, h, imm))
        s = c.tt[i]
        if form == "and":
            h = self.build(c, target, care & s, depth + 1)
            return c.add(s & c.tt[h], ("and", i, h))
        if form == "andnot_g":
            h = self.build(c, ~target & FULL, care & s, depth + 1)
            return c.add(~c.tt[h] & s & FULL, ("andnot", h, i))
        if form == "or":
            h = self.build(c, target, care & ~s, depth + 1)
            return c.add(s | c.tt[h], ("or", i, h))
        h = self.build(c, target, care & ~s, depth + 1)
        return c.add(~s & c.tt[h] & FULL, ("andnot", i, h))

    def _split(self, c, target, care, v, low_first, depth):
        high = care & c.tt[v]
        low = care & ~c.tt[v]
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


def build_output(b, c, wanted, others, tries):
    """Adds to c the smallest of `tries` random builds of wanted, counting
    the gates that it and the outputs `others` need; returns its node."""
    best = None
    for _ in range(tries):
        mark = c.mark()
        node = b.build(c, wanted, FULL)
        size = len(prune(c.expr[6:], others + [node])[0])
        if best is None or size < best[0]:
            best = (size, c.expr[mark:], node)
        c.undo(mark)
    for e in best[1]:
        c.add(apply(e, c.tt), e)
    return best[2]


def circuit_of(exprs):
    c = Circuit()
    for e in exprs:
        c.add(apply(e, c.tt), e)
    return c


def finish(gate_set, exprs, outputs):
    exprs, outputs = prune(exprs, outputs)
    if gate_set == "lut3":
        exprs, outputs = merge_luts(exprs, outputs)
    return exprs, outputs


def polish(gate_set, exprs, outputs):
    """Local rewrites (sbox_rewrite, up to three gates for gates) and NOTs
    moved (sbox_polarity): slower, so only for good circuits."""
    if gate_set == "lut3":
        return rewrite(exprs, outputs, [(1, find_lut)])
    exprs, outputs = rewrite(exprs, outputs, [(1, find_gate), (2, find_two_gates), (3, find_three_gates)])
    return fewest_nots(exprs, outputs)


def build_circuit(gate_set, box, rng, effort):
    """One randomised circuit: the outputs in a random order, each the
    smallest of a few random builds on top of the outputs before it."""
    tries, widths, deep_find, signal_splits = effort[:4]
    wanted = output_tts(box)
    c = Circuit()
    outs = {}
    b = Builder(gate_set, rng, widths, deep_find, signal_splits, *effort[4:])
    order = list(range(4))
    rng.shuffle(order)
    for j in order:
        outs[j] = build_output(b, c, wanted[j], list(outs.values()), tries)
    return finish(gate_set, c.expr[6:], [outs[j] for j in range(4)])


def rebuild_one(gate_set, box, rng, effort, exprs, outputs):
    """The circuit with one output, drawn at random, built again on top of
    what the other three need."""
    tries, widths, deep_find, signal_splits = effort[:4]
    j = rng.randrange(4)
    others = [o for k, o in enumerate(outputs) if k != j]
    kept, others = prune(exprs, others)
    c = circuit_of(kept)
    b = Builder(gate_set, rng, widths, deep_find, signal_splits, *effort[4:])
    node = build_output(b, c, output_tts(box)[j], others, tries)
    new_outputs = others[:j] + [node] + others[j:]
    return finish(gate_set, c.expr[6:], new_outputs)


# How widely a build looks: (tries per output, choices tried at each depth,
# depth down to which two-gate matches are sought, how often a built signal
# is offered as selector).
EFFORTS = {
    "gates": [(1, (12, 6, 3, 2), 6, 0.0), (1, (12, 4, 2), 6, 0.0), (1, (12, 8, 4, 2), 6, 0.0),
              (1, (12, 6, 3, 2), 6, 0.0, True)],
    "lut3": [(1, (12, 12, 4), 0, 0.0, True), (1, (12, 8, 4, 2), 0, 0.0, True), (1, (6, 4, 2), 0, 0.0, True),
             (1, (12, 4, 2), 0, 0.0)],
}


def restarts(gate_set, box, seconds, rng, score, rebuilds=20):
    """The best circuit found in about `seconds`: (exprs, outputs), ranked
    by score(exprs, outputs). Each random circuit is then improved by
    building single outputs again, keeping any change that is no worse."""
    best = None
    end = time.monotonic() + seconds
    while best is None or time.monotonic() < end:
        current = build_circuit(gate_set, box, rng, rng.choice(EFFORTS[gate_set]))
        if best is None or len(current[0]) <= best[0][0] + 3:
            current = polish(gate_set, *current)
        current_score = score(*current)
        for _ in range(rebuilds):
            if time.monotonic() > end and best is not None:
                break
            candidate = rebuild_one(gate_set, box, rng, rng.choice(EFFORTS[gate_set]), *current)
            if len(candidate[0]) <= len(current[0]) + 1:
                candidate = polish(gate_set, *candidate)
            candidate_score = score(*candidate)
            if candidate_score <= current_score:
                current, current_score = candidate, candidate_score
        if best is None or current_score < best[0]:
            best = (current_score, current)
    return best[1]


def builder_maker(gate_set):
    """A Builder of one of the gate set's efforts, drawn at random."""
    def make(rng):
        e = rng.choice(EFFORTS[gate_set])
        return Builder(gate_set, rng, e[1], e[2], e[3], *e[4:])
    return make


def search(gate_set, box, seconds, seed, score, start=None, **walk):
    """The best circuit found in about `seconds`: from `start` (exprs,
    outputs) when given, else from the best of random builds for a quarter
    of the time, a walk of don't-care resyntheses (sbox_anneal.anneal,
    which takes `walk` as keywords)."""
    rng = random.Random(seed)
    begin = time.monotonic()
    if start is None:
        start = restarts(gate_set, box, seconds / 4, rng, score)
    left = seconds - (time.monotonic() - begin)

    def perturb(exprs, outputs):
        return rebuild_one(gate_set, box, rng, rng.choice(EFFORTS[gate_set]), exprs, outputs)

    return anneal(gate_set, start[0], start[1], left, rng, builder_maker(gate_set), score, perturb, **walk)
