"""Exact synthesis of a small window by a SAT solver (CaDiCaL, the Debian
package cadical): is there a circuit of r gates of the set (and, or, xor,
the two andnots) over given signals that equals a wanted function on its
care set? The encoding is the usual one for exact synthesis: for each new
gate, which two earlier nodes it takes, which of the five functions it is,
and its value at each input point that matters; the wanted value at each
of those points is fixed. Points where the signals agree are one point.

window_pass() uses it on a found circuit: each gate whose dying cone has
four gates or more (more than sbox_exact covers) is made again, where the
solver can, from the signals that cone reads, with one gate fewer.
"""

import itertools
import os
import time
import subprocess
import tempfile

from sbox_logic import FULL, Signals, apply, observable, operands, prune, renumbered, signal_tts
from sbox_rewrite import cone, fanout, splice, topological, users_of

# (f(0,1), f(1,0), f(1,1)) of each gate on (a, b), and the gate as written.
_FUNCTIONS = {(0, 0, 1): "and", (1, 1, 1): "or", (1, 1, 0): "xor", (0, 1, 0): "a_not_b", (1, 0, 0): "not_a_b"}


def _points(leaves, targets):
    """The distinct patterns of the leaves where some target is cared for:
    [(leaf bits, each target's wanted value or None)], or None when one
    pattern wants both values of a target."""
    seen = {}
    for t in range(64):
        wants = [(target >> t) & 1 if (care >> t) & 1 else None for target, care in targets]
        if all(w is None for w in wants):
            continue
        key = tuple((tt >> t) & 1 for tt in leaves)
        old = seen.setdefault(key, wants)
        for h, w in enumerate(wants):
            if w is None:
                continue
            if old[h] is None:
                old[h] = w
            elif old[h] != w:
                return None
    return list(seen.items())


def exact_gates(leaves, target, care, r, seconds=30.0):
    """r gates over the truth tables `leaves` (nodes 0..n-1) whose last
    equals target on care: [(op, a, b)] with a, b node numbers (n + i for
    gate i), or None when there are none or the solver ran out of time."""
    found = exact_circuit(leaves, [(target, care)], r, seconds)
    return None if found is None else found[0]


def exact_circuit(leaves, targets, r, seconds=30.0, lut=False):
    """r gates (LUTs, with lut) over the truth tables `leaves` (nodes
    0..n-1) among which, for each (target, care) of targets, one equals
    target on care (the first target's is the last gate): (the gates, the
    node of each target), operands numbered as nodes (n + i for gate i);
    None when there are none or the solver ran out of time."""
    n = len(leaves)
    points = _points(leaves, targets)
    if points is None or r < 1:
        return None
    arity = 3 if lut else 2
    count = [0]

    def var():
        count[0] += 1
        return count[0]

    x = [[var() for _ in points] for _ in range(r)]
    # A gate's function: its value for each pattern of its operands, but
    # for gates all zeros, which each of the set gives 0 for.
    f = [[var() for _ in range(8 if lut else 3)] for _ in range(r)]
    sel = [{combo: var() for combo in itertools.combinations(range(n + i), arity)} for i in range(r)]
    clauses = []

    def value(node, p):
        """(constant, None) for a leaf, (None, variable) for a gate."""
        if node < n:
            return points[p][0][node], None
        return None, x[node - n][p]

    for i in range(r):
        fi = f[i]
        if not lut:
            clauses.append([fi[0], fi[1], fi[2]])  # not constant 0
            clauses.append([fi[0], -fi[1], -fi[2]])  # not a itself
            clauses.append([-fi[0], fi[1], -fi[2]])  # not b itself
        clauses.append(list(sel[i].values()))
        for combo, s in sel[i].items():
            for p in range(len(points)):
                known = [value(a, p) for a in combo]
                xi = x[i][p]
                for bits in itertools.product((0, 1), repeat=arity):
                    if any(c is not None and c != bit for (c, _), bit in zip(known, bits)):
                        continue
                    base = [-s] + [(-v if bit else v) for (_, v), bit in zip(known, bits) if v is not None]
                    index = int("".join(map(str, bits)), 2) - (0 if lut else 1)
                    if index < 0:
                        clauses.append(base + [-xi])
                        continue
                    clauses.append(base + [-xi, fi[index]])
                    clauses.append(base + [xi, -fi[index]])
    # Which gate is each target after the first (the first is the last
    # gate): out[h][i].
    out = [None] + [[var() for _ in range(r)] for _ in targets[1:]]
    for i in range(r - 1):  # every gate but the last is used by a later one or is a target
        clauses.append([s for i2 in range(i + 1, r) for combo, s in sel[i2].items() if n + i in combo] +
                       [out[h][i] for h in range(1, len(targets))])
    for p, (_, wants) in enumerate(points):
        for h, want in enumerate(wants):
            if want is None:
                continue
            if h == 0:
                clauses.append([x[r - 1][p] if want else -x[r - 1][p]])
            else:
                for i in range(r):
                    clauses.append([-out[h][i], x[i][p] if want else -x[i][p]])
    for h in range(1, len(targets)):
        clauses.append(list(out[h]))
    model = _solve(count[0], clauses, seconds)
    if model is None:
        return None
    gates = []
    for i in range(r):
        combo = next(c for c, s in sel[i].items() if model.get(s))
        bits = tuple(1 if model.get(v) else 0 for v in f[i])
        if lut:
            gates.append(("lut",) + combo + (sum(bit << q for q, bit in enumerate(bits)),))
            continue
        j, k = combo
        kind = _FUNCTIONS.get(bits)
        if kind is None:
            return None
        if kind == "a_not_b":
            gates.append(("andnot", k, j))
        elif kind == "not_a_b":
            gates.append(("andnot", j, k))
        else:
            gates.append((kind, j, k))
    nodes = [n + r - 1] + [n + next(i for i in range(r) if model.get(out[h][i])) for h in range(1, len(targets))]
    return gates, nodes


def _solve(variables, clauses, seconds):
    """The model {variable: bool} cadical finds, or None (unsatisfiable or
    out of time)."""
    with tempfile.NamedTemporaryFile("w", suffix=".cnf", delete=False) as cnf:
        cnf.write("p cnf %d %d\n" % (variables, len(clauses)))
        for c in clauses:
            cnf.write(" ".join(map(str, c)) + " 0\n")
    try:
        run = subprocess.run(["cadical", "-q", "-t", str(max(1, int(seconds))), cnf.name],
                             capture_output=True, text=True)
    finally:
        os.unlink(cnf.name)
    if "s SATISFIABLE" not in run.stdout:
        return None
    model = {}
    for line in run.stdout.splitlines():
        if line.startswith("v "):
            for lit in line.split()[1:]:
                v = int(lit)
                if v:
                    model[abs(v)] = v > 0
    return model


def window_pass(exprs, outputs, seconds=30.0, smallest=4, log=None):
    """Each gate whose dying cone has `smallest` gates or more made again,
    where the solver finds how, with one gate fewer from the signals the
    cone reads, under its don't-cares; repeats until none applies."""
    improved = True
    while improved:
        improved = False
        tts = signal_tts(exprs)
        users = users_of(exprs)
        for node in range(6 + len(exprs) - 1, 5, -1):
            dying = cone(exprs, outputs, node)
            if len(dying) < smallest:
                continue
            leaves = sorted({a for d in dying for a in operands(exprs[d - 6])} - dying)
            care = observable(exprs, outputs, tts, node)
            gates = exact_gates([tts[k] for k in leaves], tts[node], care, len(dying) - 1, seconds)
            if log:
                log("node %d: cone %d, %d leaves: %s" % (node, len(dying), len(leaves), "found" if gates else "no"))
            if gates is None:
                continue
            barred = dying | fanout(users, node)
            allowed = [k for k in range(len(tts)) if k not in barred]
            signals = Signals([tts[k] for k in allowed], [None] * len(allowed))
            place = {i: allowed.index(k) for i, k in enumerate(leaves)}
            for g in gates:
                args = [place[a] if a < len(leaves) else len(allowed) + (a - len(leaves)) for a in g[1:]]
                e = (g[0],) + tuple(args)
                signals.add(apply(e, signals.tt), e)
            found = len(signals.tt) - 1
            assert (signals.tt[found] ^ tts[node]) & care == 0
            new, new_outputs = splice(exprs, outputs, node, allowed, signals, found)
            if len(new) < len(exprs):
                exprs, outputs = new, new_outputs
                improved = True
                break
    return exprs, outputs


def random_window(exprs, outputs, rng, size, most_leaves):
    """A random set of `size` gates grown from one gate through operands
    and users, with no path leaving it and coming back (so that it can be
    replaced as a whole): (gates, leaves, the gates of it that something
    outside uses), or None."""
    users = users_of(exprs)
    window = {6 + rng.randrange(len(exprs))}
    while len(window) < size:
        near = [a for w in window for a in operands(exprs[w - 6]) if a >= 6 and a not in window]
        near += [u for w in window for u in users.get(w, []) if u not in window]
        if not near:
            return None
        window.add(rng.choice(near))
    leaves = sorted({a for w in window for a in operands(exprs[w - 6])} - window)
    if len(leaves) > most_leaves:
        return None
    after = set()
    for w in window:
        after |= fanout(users, w)
    if after - window & set(leaves):
        return None
    ends = sorted(w for w in window if w in outputs or any(u not in window for u in users.get(w, [])))
    return window, leaves, ends


def splice_many(exprs, outputs, leaves, gates, nodes, ends):
    """The circuit with gates (over leaves, as exact_circuit numbers them)
    added and each of ends replaced by the gate nodes names, pruned and in
    order."""
    base = 6 + len(exprs)
    real = {i: k for i, k in enumerate(leaves)}
    for i in range(len(gates)):
        real[len(leaves) + i] = base + i
    added = [renumbered(g, real) for g in gates]
    swap = {e: real[n] for e, n in zip(ends, nodes)}
    new = [renumbered(e, {a: swap.get(a, a) for a in operands(e)}) for e in exprs] + added
    new_outputs = [swap.get(o, o) for o in outputs]
    new, new_outputs = topological(new, new_outputs)
    return prune(new, new_outputs)


def window_walk(exprs, outputs, seconds, rng, sizes=(4, 5, 6, 7, 8), most_leaves=8, solve_seconds=10.0,
                log=None, lut=False):
    """Random windows (random_window) made again with one gate fewer, where
    the solver finds how, for about `seconds`: each of their gates that
    something outside uses must come out the same (or, when only one
    does, the same where it reaches an output). With lut, windows of LUTs
    made again of LUTs."""
    end = time.monotonic() + seconds
    tried = 0
    while time.monotonic() < end:
        found = random_window(exprs, outputs, rng, rng.choice(sizes), most_leaves)
        if found is None:
            continue
        window, leaves, ends = found
        tried += 1
        tts = signal_tts(exprs)
        if len(ends) == 1:
            targets = [(tts[ends[0]], observable(exprs, outputs, tts, ends[0]))]
        else:
            targets = [(tts[e], FULL) for e in ends]
        made = exact_circuit([tts[k] for k in leaves], targets, len(window) - 1, solve_seconds, lut)
        if made is None:
            continue
        new, new_outputs = splice_many(exprs, outputs, leaves, made[0], made[1], ends)
        if len(new) < len(exprs):
            if log:
                log("window of %d gates, %d leaves, %d ends: %d -> %d" % (len(window), len(leaves), len(ends),
                                                                        len(exprs), len(new)))
            exprs, outputs = new, new_outputs
    if log:
        log("%d windows tried" % tried)
    return exprs, outputs
