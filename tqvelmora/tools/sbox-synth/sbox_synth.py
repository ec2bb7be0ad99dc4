#!/usr/bin/env python3
"""Gate circuits for the eight DES S-boxes, for the bitsliced kernels.

Reads S1..S8 from tqvelmora/src/des_tables.cpp (the standard's tables, the
library's single copy of them) and synthesises, for each box, a circuit that
computes its four output bits from its six input bits, in two gate sets:

  gates  two-input AND, OR, XOR, AND-NOT (~a & b) and NOT: one instruction
         each on 64-bit words and on AVX2 (andn, vpandn);
  lut3   any function of three inputs: one AVX-512 vpternlog each.

The method is multiplexer decomposition with don't-cares: a function wanted
on a set of the 64 inputs (its care set) is either found among the signals
built so far, made by one gate from them, or split on one input variable v
into a part wanted where v = 0 and a part wanted where v = 1. The parts only
have to be right on their half, so signals built for other parts and other
outputs can be reused on the half where they happen to agree. Splits are
joined with two gates (f0 ^ (v & d), d the difference wanted where v = 1)
or one LUT. Which outputs come first and which variables each output
splits on are searched (--search, a few minutes on all cores); the choices
made are kept in sbox_recipes.txt, from which the circuits are rebuilt in
seconds.

Usage: sbox_synth.py [--search] [--check] [--tables des_tables.cpp]
                     [--recipes sbox_recipes.txt] [--output header]
Writes the C++ header (des_sbox_circuits.h) from the recipes; with --check,
compares it with the existing file instead and exits 1 on a difference.
Prints the gate count of every circuit.
"""

import argparse
import itertools
import multiprocessing
import os
import re
import sys

FULL = (1 << 64) - 1
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TABLES = os.path.join(HERE, "..", "..", "src", "des_tables.cpp")
DEFAULT_RECIPES = os.path.join(HERE, "sbox_recipes.txt")
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "src", "des_sbox_circuits.h")


def read_sboxes(path):
    """The 8 x 64 entries of kS, row-major as the standard prints them."""
    text = open(path, encoding="utf-8").read()
    match = re.search(r"kS\[8\]\[64\]\s*=\s*\{(.*?)\};", text, re.S)
    if not match:
        sys.exit("sbox_synth: no kS[8][64] table in " + path)
    numbers = [int(n) for n in re.findall(r"\d+", match.group(1))]
    if len(numbers) != 8 * 64:
        sys.exit("sbox_synth: kS holds %d numbers, not 512" % len(numbers))
    return [numbers[64 * b : 64 * b + 64] for b in range(8)]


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


class Circuit:
    """Signals as 64-bit truth tables; node k < 6 is input k."""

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


class TwoInputGates:
    """and, or, xor, andnot and not."""

    name = "gates"
    join_cost = 2

    @staticmethod
    def find(c, target, care):
        tts = c.tt
        for i, a in enumerate(tts):
            if (a ^ target) & care == 0:
                return i
        n = len(tts)
        for i in range(n):
            a = tts[i]
            for j in range(i + 1, n):
                b = tts[j]
                if ((a & b) ^ target) & care == 0:
                    return c.add(a & b, ("and", i, j))
                if ((a | b) ^ target) & care == 0:
                    return c.add(a | b, ("or", i, j))
                if ((a ^ b) ^ target) & care == 0:
                    return c.add(a ^ b, ("xor", i, j))
                if ((~a & b) ^ target) & care == 0:
                    return c.add(~a & b, ("andnot", i, j))
                if ((a & ~b) ^ target) & care == 0:
                    return c.add(a & ~b, ("andnot", j, i))
        for i, a in enumerate(tts):
            if (~a ^ target) & care == 0:
                return c.add(~a, ("not", i))
        return None

    @staticmethod
    def join(c, v, f0, d):
        """f0 where v = 0, f0 ^ d where v = 1."""
        t = c.add(c.tt[v] & c.tt[d], ("and", v, d))
        return c.add(c.tt[f0] ^ c.tt[t], ("xor", f0, t))

    @staticmethod
    def join_low(c, v, f1, d):
        """f1 where v = 1, f1 ^ d where v = 0."""
        t = c.add(~c.tt[v] & c.tt[d], ("andnot", v, d))
        return c.add(c.tt[f1] ^ c.tt[t], ("xor", f1, t))


def lut_of(tt_a, tt_b, tt_c, imm):
    out = 0
    for p in range(8):
        if (imm >> p) & 1:
            a = tt_a if p & 4 else ~tt_a
            b = tt_b if p & 2 else ~tt_b
            cc = tt_c if p & 1 else ~tt_c
            out |= a & b & cc
    return out & FULL


class ThreeInputLuts:
    """Any function of three signals (vpternlog's immediate: bit
    4a + 2b + c of it is the result for inputs a, b, c)."""

    name = "lut3"
    join_cost = 1

    @staticmethod
    def _fit(masks, target):
        """The immediate that gives target on each pattern mask, or None."""
        imm = 0
        for p, m in enumerate(masks):
            if m == 0:
                continue
            hit = target & m
            if hit == m:
                imm |= 1 << p
            elif hit:
                return None
        return imm

    @classmethod
    def find(cls, c, target, care):
        tts = c.tt
        for i, a in enumerate(tts):
            if (a ^ target) & care == 0:
                return i
        n = len(tts)
        target &= care
        for i in range(n):
            a1 = tts[i] & care
            a0 = ~tts[i] & care
            for j in range(i + 1, n):
                b = tts[j]
                pair = [a0 & ~b, a0 & b, a1 & ~b, a1 & b]
                # Each pattern of (a, b) must already be either all in or all
                # out of the target for some third signal to help; a pattern
                # that splits the target must be split by the third signal.
                imm2 = cls._fit(pair, target)
                if imm2 is not None:
                    # A function of two: the third input is a, ignored.
                    imm = 0
                    for p in range(8):
                        if (imm2 >> (p >> 1)) & 1:
                            imm |= 1 << p
                    return c.add(lut_of(tts[i], tts[j], tts[i], imm), ("lut", i, j, i, imm))
                for k in range(j + 1, n):
                    cc = tts[k]
                    masks = []
                    for m in pair:
                        masks.append(m & ~cc)
                        masks.append(m & cc)
                    imm = cls._fit(masks, target)
                    if imm is not None:
                        return c.add(lut_of(tts[i], tts[j], tts[k], imm), ("lut", i, j, k, imm))
        return None

    @staticmethod
    def join(c, v, f0, f1):
        """f0 where v = 0, f1 where v = 1."""
        imm = 0
        for p in range(8):
            a, b, cc = (p >> 2) & 1, (p >> 1) & 1, p & 1
            if (b if a == 0 else cc):
                imm |= 1 << p
        return c.add(lut_of(c.tt[v], c.tt[f0], c.tt[f1], imm), ("lut", v, f0, f1, imm))


def build(gs, c, target, care, order):
    """A node equal to target on care. order lists the variables to split
    on, first first; those of order already fixed on care are skipped."""
    found = gs.find(c, target, care)
    if found is not None:
        return found
    for pos, v in enumerate(order):
        low = care & ~INPUTS[v]
        high = care & INPUTS[v]
        if low and high:
            break
    else:
        raise RuntimeError("no variable left to split on")
    rest = order[pos + 1 :]
    if gs is ThreeInputLuts:
        f0 = build(gs, c, target, low, rest)
        again = gs.find(c, target, care)
        if again is not None:
            return again
        f1 = build(gs, c, target, high, rest)
        return gs.join(c, v, f0, f1)
    # Two ways to join the halves; keep the smaller.
    best = None
    for low_first in (True, False):
        mark = c.mark()
        if low_first:
            f0 = build(gs, c, target, low, rest)
            out = gs.find(c, target, care)
            if out is None:
                d = build(gs, c, c.tt[f0] ^ target, high, rest)
                out = gs.join(c, v, f0, d)
        else:
            f1 = build(gs, c, target, high, rest)
            out = gs.find(c, target, care)
            if out is None:
                d = build(gs, c, c.tt[f1] ^ target, low, rest)
                out = gs.join_low(c, v, f1, d)
        size = c.mark() - mark
        if best is None or size < best[0]:
            best = (size, [(c.tt[k], c.expr[k]) for k in range(mark, c.mark())], out)
        c.undo(mark)
    for tt, expr in best[1]:
        c.add(tt, expr)
    return best[2]


def args_of(e):
    return e[1:4] if e[0] == "lut" else e[1:]


def prune(c, outputs):
    """Drops gates no output needs; returns (exprs, output indices) with
    the nodes renumbered, inputs first."""
    live = set(outputs)
    for k in range(len(c.expr) - 1, 5, -1):
        if k in live:
            live.update(args_of(c.expr[k]))
    renumber = {k: k for k in range(6)}
    exprs = []
    for k in range(6, len(c.expr)):
        if k not in live:
            continue
        e = c.expr[k]
        if e[0] == "lut":
            new = ("lut", renumber[e[1]], renumber[e[2]], renumber[e[3]], e[4])
        else:
            new = (e[0],) + tuple(renumber[a] for a in e[1:])
        renumber[k] = 6 + len(exprs)
        exprs.append(new)
    return exprs, [renumber[o] for o in outputs]


def build_outputs(gs, box, recipe):
    """The circuit that a recipe describes: the outputs in recipe's order,
    each split on its own variable order. Returns (exprs, outputs)."""
    wanted = output_tts(box)
    c = Circuit()
    outs = [None] * 4
    for j, order in recipe:
        outs[j] = build(gs, c, wanted[j], FULL, order)
    return prune(c, outs)


def search(task):
    """The best recipe found for one box: the outputs in each of four
    rotations, each output built on the candidate order (any first two
    split variables, the rest in their natural order) that adds the fewest
    gates to what the outputs before it built."""
    gs_name, box = task
    gs = GATE_SETS[gs_name]
    wanted = output_tts(box)
    orders = []
    for first, second in itertools.permutations(range(6), 2):
        orders.append([first, second] + [v for v in range(6) if v not in (first, second)])
    best = None
    for rotation in range(4):
        c = Circuit()
        recipe = []
        for j in [(rotation + k) % 4 for k in range(4)]:
            chosen = None
            for order in orders:
                mark = c.mark()
                build(gs, c, wanted[j], FULL, order)
                size = c.mark() - mark
                c.undo(mark)
                if chosen is None or size < chosen[0]:
                    chosen = (size, order)
            build(gs, c, wanted[j], FULL, chosen[1])
            recipe.append((j, chosen[1]))
        size = len(build_outputs(gs, box, recipe)[0])
        if best is None or size < best[0]:
            best = (size, recipe)
    return best[1]


GATE_SETS = {TwoInputGates.name: TwoInputGates, ThreeInputLuts.name: ThreeInputLuts}


def format_recipes(recipes):
    lines = ["# Written by sbox_synth.py --search: for each gate set and box, the",
             "# outputs in the order they are built, each with its split order."]
    for (gs_name, b), recipe in sorted(recipes.items()):
        parts = ["%d:%s" % (j, "".join(str(v) for v in order)) for j, order in recipe]
        lines.append("%s S%d %s" % (gs_name, b + 1, " ".join(parts)))
    return "\n".join(lines) + "\n"


def parse_recipes(path):
    recipes = {}
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        gs_name, box, *parts = line.split()
        recipe = []
        for part in parts:
            j, order = part.split(":")
            recipe.append((int(j), [int(v) for v in order]))
        recipes[(gs_name, int(box[1:]) - 1)] = recipe
    return recipes


def evaluate(exprs, outputs):
    tts = list(INPUTS)
    for e in exprs:
        op = e[0]
        if op == "and":
            tts.append(tts[e[1]] & tts[e[2]])
        elif op == "or":
            tts.append(tts[e[1]] | tts[e[2]])
        elif op == "xor":
            tts.append(tts[e[1]] ^ tts[e[2]])
        elif op == "andnot":
            tts.append(~tts[e[1]] & tts[e[2]] & FULL)
        elif op == "not":
            tts.append(~tts[e[1]] & FULL)
        else:
            tts.append(lut_of(tts[e[1]], tts[e[2]], tts[e[3]], e[4]))
    return [tts[o] for o in outputs]


def name(k):
    return "x%d" % (k + 1) if k < 6 else "t%d" % (k - 5)


def permute_lut(e, first):
    """The LUT gate e with operand position `first` moved to the front: the
    same function, its immediate rearranged to match."""
    order = [first] + [p for p in range(3) if p != first]
    args = [e[1 + p] for p in order]
    imm = 0
    for new in range(8):
        bits = [(new >> (2 - q)) & 1 for q in range(3)]  # value of each new operand
        old = [0, 0, 0]
        for q, p in enumerate(order):
            old[p] = bits[q]
        if (e[4] >> (4 * old[0] + 2 * old[1] + old[2])) & 1:
            imm |= 1 << new
    return ("lut", args[0], args[1], args[2], imm)


def reorder_for_copies(exprs, outputs):
    """The same gates in another order, one that lets more of them take an
    operand for the last time (see dying_first): of the gates whose
    operands are ready, the first that is the last user of one of them, else
    the first. The order stays topological."""
    users = {}
    for k, e in enumerate(exprs):
        for a in set(args_of(e)):
            users.setdefault(a, set()).add(k)
    for o in outputs:
        users.setdefault(o, set()).add(None)  # an output lives to the end
    done, order, ready_nodes = set(), [], set(range(6))
    while len(order) < len(exprs):
        candidates = [k for k in range(len(exprs)) if k not in done and all(a in ready_nodes for a in args_of(exprs[k]))]
        pick = candidates[0]
        for k in candidates:
            if any(a >= 6 and users[a] - done == {k} for a in set(args_of(exprs[k]))):
                pick = k
                break
        done.add(pick)
        order.append(pick)
        ready_nodes.add(6 + pick)
    renumber = {k: k for k in range(6)}
    for new, old in enumerate(order):
        renumber[6 + old] = 6 + new
    result = []
    for old in order:
        e = exprs[old]
        if e[0] == "lut":
            result.append(("lut", renumber[e[1]], renumber[e[2]], renumber[e[3]], e[4]))
        else:
            result.append((e[0],) + tuple(renumber[a] for a in e[1:]))
    return result, [renumber[o] for o in outputs]


def dying_first(exprs, outputs):
    """vpternlog overwrites its first operand: a gate whose first operand is
    used again later costs a register copy. Puts first, where there is one,
    an operand that this gate uses for the last time."""
    last = {}
    for k, e in enumerate(exprs):
        for a in args_of(e):
            last[a] = 6 + k
    for o in outputs:
        last[o] = len(exprs) + 6
    result = []
    for k, e in enumerate(exprs):
        if e[0] == "lut" and last.get(e[1]) != 6 + k:
            for p in (1, 2):
                if last.get(e[1 + p]) == 6 + k and e[1 + p] >= 6:
                    e = permute_lut(e, p)
                    break
        result.append(e)
    return result


def emit_function(gs, box_index, exprs, outputs):
    lines = [
        "// S%d: %d %s." % (box_index + 1, len(exprs), "gates" if gs is TwoInputGates else "LUTs"),
        "template <class O, class V>",
        "TQV_CIRCUIT_INLINE void s%d_%s(V x1, V x2, V x3, V x4, V x5, V x6, V& y1, V& y2, V& y3, V& y4) {"
        % (box_index + 1, gs.name),
    ]
    for k, e in enumerate(exprs):
        op = e[0]
        if op == "lut":
            call = "O::template lut<0x%02x>(%s, %s, %s)" % (e[4], name(e[1]), name(e[2]), name(e[3]))
        elif op == "not":
            call = "O::not_(%s)" % name(e[1])
        else:
            fn = {"and": "and_", "or": "or_", "xor": "xor_", "andnot": "andnot"}[op]
            call = "O::%s(%s, %s)" % (fn, name(e[1]), name(e[2]))
        lines.append("    const V %s = %s;" % (name(6 + k), call))
    for j, o in enumerate(outputs):
        lines.append("    y%d = %s;" % (j + 1, name(o)))
    lines.append("}")
    return lines


HEADER = """\
// GENERATED by tqvelmora/tools/sbox-synth/sbox_synth.py from the S-boxes of
// des_tables.cpp. Do not edit: run the generator again (the test
// sbox_circuits_generated fails when this file and its output differ).
//
// S1..S8 as gate circuits for bitsliced DES. Each function takes the box's
// six input bits x1..x6 (x1 the first, which with x6 selects the row) and
// sets its four output bits y1..y4 (y1 the most significant), one bit per
// lane of V. O supplies the gates, each on whole words:
//   and_, or_, xor_, andnot(a, b) = ~a & b, not_    (the *_gates circuits)
//   lut<imm>(a, b, c): bit 4a + 2b + c of imm       (the *_lut3 circuits)
#ifndef TQVELMORA_DES_SBOX_CIRCUITS_H
#define TQVELMORA_DES_SBOX_CIRCUITS_H

#if defined(__GNUC__) || defined(__clang__)
#  define TQV_CIRCUIT_INLINE inline __attribute__((always_inline))
#else
#  define TQV_CIRCUIT_INLINE inline
#endif

namespace tqv::des::circuits {
"""

FOOTER = """\
} // namespace tqv::des::circuits

#endif
"""


def generate(boxes, recipes):
    body = []
    counts = {}
    for gs in (TwoInputGates, ThreeInputLuts):
        counts[gs.name] = []
        for b, box in enumerate(boxes):
            exprs, outputs = build_outputs(gs, box, recipes[(gs.name, b)])
            if gs is ThreeInputLuts:
                exprs, outputs = reorder_for_copies(exprs, outputs)
                exprs = dying_first(exprs, outputs)
            if evaluate(exprs, outputs) != output_tts(box):
                raise RuntimeError("S%d %s: circuit does not compute the box" % (b + 1, gs.name))
            counts[gs.name].append(len(exprs))
            body.append("")
            body.extend(emit_function(gs, b, exprs, outputs))
    summary = "; ".join("%s %s (%d in all)" % (n, " ".join(map(str, c)), sum(c)) for n, c in counts.items())
    body.insert(0, "")
    body.insert(1, "// Gates per box, S1..S8: %s." % summary)
    text = HEADER + "\n".join(body) + "\n\n" + FOOTER
    return text, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tables", default=DEFAULT_TABLES)
    parser.add_argument("--recipes", default=DEFAULT_RECIPES)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--search", action="store_true", help="search for new recipes first (minutes)")
    parser.add_argument("--check", action="store_true", help="compare with --output instead of writing it")
    args = parser.parse_args()
    boxes = read_sboxes(args.tables)
    if args.search:
        tasks = [(n, b) for n in GATE_SETS for b in range(8)]
        with multiprocessing.Pool() as pool:
            found = pool.map(search, [(n, boxes[b]) for n, b in tasks])
        with open(args.recipes, "w", encoding="utf-8") as f:
            f.write(format_recipes(dict(zip(tasks, found))))
    text, counts = generate(boxes, parse_recipes(args.recipes))
    for n, c in counts.items():
        print("%-5s %s  total %d, mean %.1f" % (n, " ".join("%3d" % x for x in c), sum(c), sum(c) / 8.0))
    if args.check:
        try:
            existing = open(args.output, encoding="utf-8").read()
        except OSError as e:
            print("sbox_synth: cannot read %s: %s" % (args.output, e))
            return 1
        if existing != text:
            print("sbox_synth: %s differs from the generator's output; run the generator again" % args.output)
            return 1
        print("sbox_synth: %s is up to date" % args.output)
        return 0
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
