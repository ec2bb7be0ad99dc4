"""NOT gates moved to where they cost least.

Every two-input gate of the set takes either polarity of each operand at
no cost: given a and b, or their complements, one of and, or, xor and the
two andnots makes the wanted function or its complement. So a signal may
be kept complemented, its users adjusting, and a NOT is needed only where
an output comes out complemented. Moving inversions this way changes many
gates at once, which no single-gate move of the walk can; this pass tries
each choice of which NOTs to keep, and one NOT more anywhere, and returns
the circuit with the fewest gates.
"""

import itertools

from sbox_logic import FULL, apply, operands, prune, signal_tts

# One gate of stored signals A and B: (op, operands as positions 0 = A, 1 = B).
_FORMS = (("and", 0, 1), ("or", 0, 1), ("xor", 0, 1), ("andnot", 0, 1), ("andnot", 1, 0))


def _realise(exprs, outputs, tts, keep, extra):
    """The circuit with each NOT gate k dropped unless k is in keep, every
    signal kept in whichever polarity its operands give, a NOT added after
    node `extra` (None: none) and on each output that ends complemented.
    None if some gate cannot be made (cannot happen for this gate set)."""
    new = []
    where = {k: k for k in range(6)}  # node -> the new node holding it or its complement
    flip = {k: False for k in range(6)}  # whether that new node holds the complement
    stored = list(tts[:6])  # truth tables of the new nodes

    def emit(e):
        stored.append(apply(e, stored) & FULL)
        new.append(e)
        return 5 + len(new)

    for k, e in enumerate(exprs):
        node = 6 + k
        if e[0] == "not":
            a = e[1]
            if k in keep:
                where[node] = emit(("not", where[a]))
                flip[node] = flip[a]
            else:
                where[node] = where[a]
                flip[node] = not flip[a]
        else:
            args = [where[a] for a in operands(e)]
            for op, i, j in _FORMS:
                got = apply((op, args[i], args[j]), stored) & FULL
                if got == tts[node] or got == ~tts[node] & FULL:
                    where[node] = emit((op, args[i], args[j]))
                    flip[node] = got != tts[node]
                    break
            else:
                return None
        if node == extra:
            where[node] = emit(("not", where[node]))
            flip[node] = not flip[node]
    ends = []
    for o in outputs:
        if flip[o]:
            n = emit(("not", where[o]))
            where[o], flip[o] = n, False
        ends.append(where[o])
    return prune(new, ends)


def fewest_nots(exprs, outputs):
    """The same circuit, or one with fewer gates by moving its NOTs."""
    tts = signal_tts(exprs)
    nots = [k for k, e in enumerate(exprs) if e[0] == "not"]
    best = (exprs, outputs)
    for r in range(len(nots) + 1):
        for keep in itertools.combinations(nots, r):
            for extra in [None] + list(range(6 + len(exprs))):
                found = _realise(exprs, outputs, tts, set(keep), extra)
                if found is not None and len(found[0]) < len(best[0]):
                    best = found
    return best
