"""Exhaustive small replacements: a function wanted on a care set made of
exactly three new two-input gates over the signals there are, in either
shape three gates can take,

  tree   op(g, h), g and h each one new gate of two signals;
  chain  op(s, x) or ~x, s a signal, x two new gates (a gate, then that
         gate with a signal: sbox_search.find_two_gates).

Slower than the randomised builds by far, so the local rewrites use it
only for a gate whose dying cone is four gates or more, where three would
save one.
"""

from sbox_logic import FULL
from sbox_find import add_gate, find_two_gates


def _single_gates(masked):
    """Every value one new gate makes from the signals masked (each ANDed
    with the care set, care & ~a standing for ~a): value -> gate."""
    made = {}
    n = len(masked)
    for i in range(n):
        a = masked[i]
        for j in range(i + 1, n):
            b = masked[j]
            for v, e in ((a & b, ("and", i, j)), (a | b, ("or", i, j)), (a ^ b, ("xor", i, j)),
                         (~a & b, ("andnot", i, j)), (a & ~b, ("andnot", j, i))):
                made.setdefault(v, e)
    return made


def _tree(masked, care, t):
    """(op, g, h) with g, h new gates and op(g, h) = t on care, or None."""
    made = _single_gates(masked)
    for v, g in made.items():
        h = made.get(t ^ v)
        if h is not None and h != g:
            return ("xor", g, h)
    values = list(made)
    over = [v for v in values if t & ~v == 0]  # v covers t
    inside = [v for v in values if v & ~t == 0]
    apart = [v for v in values if (v & t) == 0]
    for x, a in enumerate(over):
        extra = a & ~t
        for b in over[x + 1 :]:
            if b & extra == 0:
                return ("and", made[a], made[b])
    for x, a in enumerate(inside):
        missing = t & ~a
        for b in inside[x + 1 :]:
            if missing & ~b == 0:
                return ("or", made[a], made[b])
    for b in over:
        extra = b & ~t  # ~a & b = t: a covers extra and misses t
        if extra == 0:
            continue
        for a in apart:
            if extra & ~a == 0:
                return ("andnot", made[a], made[b])
    return None


def find_three_gates(c, target, care):
    """A node equal to target on care made of three new gates, or None.
    Assumes fewer do not do it."""
    t = target & care
    masked = [a & care for a in c.tt]
    tree = _tree(masked, care, t)
    if tree is not None:
        op, g, h = tree
        g = add_gate(c, g)
        h = add_gate(c, h)
        return add_gate(c, (op, g, h))
    # not(x): x two gates.
    x = find_two_gates(c, ~target & FULL, care)
    if x is not None:
        return add_gate(c, ("not", x))
    for i, s in enumerate(masked):
        forms = [("xor", t ^ s, care)]
        if t & ~s == 0:
            forms.append(("and", t, care & s))
            forms.append(("andnot_x", s & ~t, care & s))
        if s & ~t == 0:
            forms.append(("or", t, care & ~s))
        if s & t == 0:
            forms.append(("andnot_s", t, care & ~s))
        for op, want, where in forms:
            x = find_two_gates(c, want, where)
            if x is None:
                continue
            if op == "andnot_x":
                return add_gate(c, ("andnot", x, i))
            if op == "andnot_s":
                return add_gate(c, ("andnot", i, x))
            return add_gate(c, (op, i, x))
    return None
