"""Finding a wanted function among the signals built so far, or making it
with one or two new gates (find_gate, find_two_gates) or one new LUT
(find_lut). A function is wanted on a care set: elsewhere its value is
free. Each finder adds what it makes to the signals (sbox_logic.Signals)
and returns the node, or None when it cannot, adding nothing."""

from sbox_logic import FULL, apply, fit_lut, lut_of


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
    found = one_gate(masked, index, t, care)
    return None if found is None else add_gate(c, found)


def one_gate(masked, index, t, care):
    """(op, i, j) making t on care from the signals masked (each already
    ANDed with care; index maps a masked value to a node), or None."""
    for i, a in enumerate(masked):
        j = index.get(a ^ t)
        if j is not None and j != i:
            return ("xor", i, j)
    over = [i for i, a in enumerate(masked) if t & ~a == 0]  # a covers t
    for x, i in enumerate(over):
        mi = masked[i]
        for j in over[x + 1 :]:
            if mi & masked[j] == t:
                return ("and", i, j)
    under = [i for i, a in enumerate(masked) if a & ~t == 0]  # a inside t
    for x, i in enumerate(under):
        mi = masked[i]
        for j in under[x + 1 :]:
            if mi | masked[j] == t:
                return ("or", i, j)
    apart = [i for i, a in enumerate(masked) if a & t == 0]
    for j in over:
        mj = masked[j]
        for i in apart:
            if mj & ~masked[i] == t:
                return ("andnot", i, j)
    j = index.get(care & ~t)
    if j is not None:
        return ("not", j)
    return None


def add_gate(c, e):
    return c.add(apply(e, c.tt), e)


def find_two_gates(c, target, care):
    """A node equal to target on care made of two new gates: a gate g of
    two existing signals, then g with an existing signal s. Returns the
    node or None. Assumes no single gate does it."""
    t = target & care
    masked = [a & care for a in c.tt]
    index = {}
    for i, a in enumerate(masked):
        index.setdefault(a, i)
    for i, s in enumerate(masked):
        forms = [("xor", t ^ s, care)]
        if t & ~s == 0:
            forms.append(("and", t, s))
            forms.append(("andnot_g", s & ~t, s))
        if s & ~t == 0:
            forms.append(("or", t & ~s, care & ~s))
        if s & t == 0:
            forms.append(("andnot_s", t, care & ~s))
        for op, want, where in forms:
            if where == care:
                g = one_gate(masked, index, want, care)
            else:
                sub = [a & where for a in masked]
                g = one_gate(sub, {a: k for k, a in reversed(list(enumerate(sub)))}, want & where, where)
            if g is None:
                continue
            g = add_gate(c, g)
            if op == "xor":
                return c.add(c.tt[i] ^ c.tt[g], ("xor", i, g))
            if op == "and":
                return c.add(c.tt[i] & c.tt[g], ("and", i, g))
            if op == "or":
                return c.add(c.tt[i] | c.tt[g], ("or", i, g))
            if op == "andnot_s":
                return c.add(~c.tt[i] & c.tt[g] & FULL, ("andnot", i, g))
            return c.add(~c.tt[g] & c.tt[i] & FULL, ("andnot", g, i))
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
            for k in range(max(j + 1, since), n):  # each triple once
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
