#!/usr/bin/env python3
"""Gate circuits for the eight DES S-boxes, for the bitsliced kernels.

Reads S1..S8 from tqvelmora/src/des_sbox_values.h (kSbox, the one source of
the S-box rows, which the library compiles too) and writes, for each box, a
circuit that computes its four output bits from its six input bits, in two
gate sets:

  gates  two-input AND, OR, XOR, AND-NOT (~a & b) and NOT: one instruction
         each on 64-bit words and on AVX2 (andn, vpandn);
  lut3   any function of three inputs: one AVX-512 vpternlog each.

The circuits are found by a randomised search (--search, minutes to hours on
several cores, several times faster under pypy3 than under CPython): random
multiplexer decompositions with don't-cares (sbox_search.py), then a walk
of don't-care resyntheses of single gates (sbox_anneal.py), in rounds that
each go on from the best circuit so far. They are kept gate by gate in
sbox_recipes.txt; a search replaces a kept circuit only when it finds a
smaller one (or as small with shorter chains or fewer live signals).
Writing the header from the recipes takes a moment: every circuit is
checked against its box on all 64 inputs, then put in an order that keeps
few signals live (for lut3, with its latest operand first, the one that
vpternlog passes on fastest); the lut3 boxes are also
written two by two with their gates interleaved (PAIRED below), and the
gates boxes once more as whole rounds for 16 registers (sbox_round.py).

Usage: sbox_synth.py [--search [--seconds N] [--jobs N] [--gate-sets gates,lut3]]
                     [--check] [--tables des_sbox_values.h]
                     [--recipes sbox_recipes.txt] [--output header]
Writes the C++ header (des_sbox_circuits.h) from the recipes; with --check,
compares it with the existing file instead and exits 1 on a difference.
Prints the gate count of every circuit.
"""

import argparse
import multiprocessing
import os
import re
import sys

sys.dont_write_bytecode = True  # the tests run this from the source tree

from sbox_logic import evaluate, heights, operands, output_tts, schedule
from sbox_round import ROUND_BOX_ORDERS, merged_round
from sbox_search import search

GATE_SETS = ("gates", "lut3")
# The gate sets whose boxes are also written two by two, interleaved: with
# 32 registers (AVX-512) two boxes' live signals fit and the core sees two
# independent chains wherever it looks; with 16 (AVX2 and the portable
# words) the pairs spill, and measured slower.
PAIRED = ("lut3",)
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TABLES = os.path.join(HERE, "..", "..", "src", "des_sbox_values.h")
DEFAULT_RECIPES = os.path.join(HERE, "sbox_recipes.txt")
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "src", "des_sbox_circuits.h")


def read_sboxes(path):
    """The 8 x 64 entries of kSbox, row-major as the standard prints them."""
    text = open(path, encoding="utf-8").read()
    match = re.search(r"kSbox\[8\]\[64\]\s*=\s*\{(.*?)\};", text, re.S)
    if not match:
        sys.exit("sbox_synth: no kSbox[8][64] table in " + path)
    numbers = [int(n) for n in re.findall(r"\d+", match.group(1))]
    if len(numbers) != 8 * 64:
        sys.exit("sbox_synth: kSbox holds %d numbers, not 512" % len(numbers))
    return [numbers[64 * b : 64 * b + 64] for b in range(8)]


def format_gate(e):
    if e[0] == "lut":
        return "lut.%d.%d.%d.%02x" % e[1:]
    return ".".join([e[0]] + [str(a) for a in e[1:]])


def parse_gate(token):
    op, *args = token.split(".")
    if op == "lut":
        return ("lut", int(args[0]), int(args[1]), int(args[2]), int(args[3], 16))
    if op not in ("and", "or", "xor", "andnot", "not") or len(args) != (1 if op == "not" else 2):
        raise ValueError("bad gate " + token)
    return (op,) + tuple(int(a) for a in args)


def format_recipes(recipes):
    lines = ["# Written by sbox_synth.py --search: for each gate set and box, the",
             "# nodes that are y1..y4, then the gates; nodes 0..5 are x1..x6 and",
             "# node 6 + k is gate k. lut.a.b.c.imm is vpternlog's immediate."]
    for (gs_name, b), (exprs, outputs) in sorted(recipes.items()):
        lines.append("%s S%d y=%s %s" % (gs_name, b + 1, ",".join(map(str, outputs)),
                                         " ".join(format_gate(e) for e in exprs)))
    return "\n".join(lines) + "\n"


def parse_recipes(path):
    recipes = {}
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        gs_name, box, outs, *gates = line.split()
        if gs_name not in GATE_SETS or not outs.startswith("y="):
            sys.exit("sbox_synth: bad recipe line: " + line[:60])
        outputs = [int(o) for o in outs[2:].split(",")]
        recipes[(gs_name, int(box[1:]) - 1)] = ([parse_gate(g) for g in gates], outputs)
    return recipes


def well_formed(exprs, outputs):
    """Every operand names an input or an earlier gate."""
    for k, e in enumerate(exprs):
        if any(not 0 <= a < 6 + k for a in operands(e)):
            return False
        if (e[0] == "lut") != (len(e) == 5):
            return False
    return len(outputs) == 4 and all(0 <= o < 6 + len(exprs) for o in outputs)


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


# Cycles from an operand to vpternlog's result, measured on Zen 5: its
# first operand (the one it overwrites) arrives two cycles before the
# result, the other two three.
LUT_FIRST_LATENCY, LUT_OTHER_LATENCY = 2, 3


def latency_first(exprs, outputs):
    """Puts first in each LUT gate the operand whose value comes latest, so
    that the box's longest chain runs through the faster first operand
    (LUT_FIRST_LATENCY); where the choice does not change when the gate's
    result comes, an operand that this gate uses for the last time, which
    spares a register copy (vpternlog overwrites its first operand)."""
    last = {}
    for k, e in enumerate(exprs):
        for a in operands(e):
            last[a] = 6 + k
    for o in outputs:
        last[o] = len(exprs) + 6
    def result_ready(e, ready, first):
        return max(ready[a] + (LUT_FIRST_LATENCY if q == first else LUT_OTHER_LATENCY)
                   for q, a in enumerate(e[1:4]))

    ready = {k: 0 for k in range(6)}
    result = []
    for k, e in enumerate(exprs):
        if e[0] == "lut":
            def rank(p):
                dying = last.get(e[1 + p]) == 6 + k and e[1 + p] >= 6
                return (result_ready(e, ready, p), not dying, p)
            e = permute_lut(e, min(range(3), key=rank))
            ready[6 + k] = result_ready(e, ready, 0)
        else:
            ready[6 + k] = 1 + max(ready[a] for a in operands(e))
        result.append(e)
    return result


def call_of(e, name_of):
    op = e[0]
    if op == "lut":
        return "O::template lut<0x%02x>(%s, %s, %s)" % (e[4], name_of(e[1]), name_of(e[2]), name_of(e[3]))
    if op == "not":
        return "O::not_(%s)" % name_of(e[1])
    fn = {"and": "and_", "or": "or_", "xor": "xor_", "andnot": "andnot"}[op]
    return "O::%s(%s, %s)" % (fn, name_of(e[1]), name_of(e[2]))


def interleaved(count_a, count_b):
    """(side, k) for the gates of two circuits of count_a and count_b
    gates, merged in proportion so that both end together."""
    order, a, b = [], 0, 0
    while a < count_a or b < count_b:
        if a < count_a and (b >= count_b or a * count_b <= b * count_a):
            order.append((0, a))
            a += 1
        else:
            order.append((1, b))
            b += 1
    return order


def emit_pair(gs_name, first, circuits):
    """Boxes first and first + 1 in one function, their gates interleaved."""
    def name_of(side):
        return lambda k: "x[%d]" % (6 * side + k) if k < 6 else "%s%d" % ("ab"[side], k - 5)
    (ea, oa), (eb, ob) = circuits
    lines = [
        "// S%d and S%d together: %d %s." % (first + 1, first + 2, len(ea) + len(eb), "gates" if gs_name == "gates" else "LUTs"),
        "template <class O, class V>",
        "TQV_ALWAYS_INLINE void s%d%d_%s(const V (&x)[12], V (&y)[8]) {" % (first + 1, first + 2, gs_name),
    ]
    for side, k in interleaved(len(ea), len(eb)):
        e = circuits[side][0][k]
        lines.append("    const V %s = %s;" % (name_of(side)(6 + k), call_of(e, name_of(side))))
    for side in range(2):
        for j, o in enumerate(circuits[side][1]):
            lines.append("    y[%d] = %s;" % (4 * side + j, name_of(side)(o)))
    lines.append("}")
    return lines


def emit_function(gs_name, box_index, exprs, outputs):
    lines = [
        "// S%d: %d %s." % (box_index + 1, len(exprs), "gates" if gs_name == "gates" else "LUTs"),
        "template <class O, class V>",
        "TQV_ALWAYS_INLINE void s%d_%s(V x1, V x2, V x3, V x4, V x5, V x6, V& y1, V& y2, V& y3, V& y4) {"
        % (box_index + 1, gs_name),
    ]
    for k, e in enumerate(exprs):
        lines.append("    const V %s = %s;" % (name(6 + k), call_of(e, name)))
    for j, o in enumerate(outputs):
        lines.append("    y%d = %s;" % (j + 1, name(o)))
    lines.append("}")
    return lines


def emit_round(parity, circuits):
    """A whole round of the gates circuits for 16 registers, in the order of
    sbox_round.py."""
    merged = merged_round(circuits, ROUND_BOX_ORDERS[parity])
    lines = [
        "// The %s rounds: S%s, merged for 16 registers." % (parity, ", S".join(str(b + 1) for b in ROUND_BOX_ORDERS[parity])),
        "template <class O, class V, class In, class Out>",
        "TQV_ALWAYS_INLINE void round16_%s(const In& in, const Out& out) {" % parity,
    ]
    for b, (kind, k) in merged:
        exprs, outputs = circuits[b]
        name_of = lambda n, b=b: "s%d_%s" % (b + 1, name(n))
        if kind == "in":
            lines.append("    const V %s = in.template get<%d>(%d);" % (name_of(k), b, k))
        elif kind == "gate":
            lines.append("    const V %s = %s;" % (name_of(6 + k), call_of(exprs[k], name_of)))
        else:
            lines.append("    out.template put<%d>(%d, %s);" % (b, k, name_of(outputs[k])))
    lines.append("}")
    gates = [(b, k) for b, (kind, k) in merged if kind == "gate"]
    if sorted(gates) != [(b, k) for b in range(8) for k in range(len(circuits[b][0]))]:
        raise RuntimeError("the %s round lost or repeated a gate" % parity)
    return lines


HEADER = """\
// GENERATED by tqvelmora/tools/sbox-synth/sbox_synth.py from the S-boxes of
// des_sbox_values.h. Do not edit: run the generator again (the test
// sbox_circuits_generated fails when this file and its output differ).
//
// S1..S8 as gate circuits for bitsliced DES. Each function takes the box's
// six input bits x1..x6 (x1 the first, which with x6 selects the row) and
// sets its four output bits y1..y4 (y1 the most significant), one bit per
// lane of V. O supplies the gates, each on whole words:
//   and_, or_, xor_, andnot(a, b) = ~a & b, not_    (the *_gates circuits)
//   lut<imm>(a, b, c): bit 4a + 2b + c of imm       (the *_lut3 circuits)
// s12_lut3 .. s78_lut3 compute two boxes at once, the first box's inputs in
// x[0..5] and outputs in y[0..3], the second's in x[6..11] and y[4..7], with
// the gates of the two circuits interleaved: where the registers hold both
// boxes' signals, a core then finds independent work at every point.
// round16_even and round16_odd are the gates circuits of a whole round in one
// order for 16 registers (boxes merged where the registers allow; the
// comment above each gives the boxes' order): in.get<b>(m) gives input
// x(m + 1) of box b (0 = S1) where it is first used, and out.put<b>(j, y)
// takes output y(j + 1) of box b where it is computed.
#ifndef TQVELMORA_DES_SBOX_CIRCUITS_H
#define TQVELMORA_DES_SBOX_CIRCUITS_H

#include "always_inline.h"

namespace tqv::des::circuits {
"""

FOOTER = """\
} // namespace tqv::des::circuits

#endif
"""


def arrange(gs_name, exprs, outputs):
    """The circuit as the header lists it, and its most live signals."""
    exprs, outputs, peak = schedule(exprs, outputs)
    if gs_name == "lut3":
        exprs = latency_first(exprs, outputs)
    return exprs, outputs, peak


def depth(exprs, outputs):
    """The longest chain of gates from an input to an output."""
    return max(heights(exprs, outputs).get(k, 0) for k in range(6))


def score(gs_name):
    """Ranks found circuits: fewer gates, then shorter chains (each round
    waits for the last box's), then fewer live signals."""
    return lambda exprs, outputs: (len(exprs), depth(exprs, outputs), arrange(gs_name, exprs, outputs)[2])


def generate(boxes, recipes):
    body = []
    counts = {}
    for gs_name in GATE_SETS:
        counts[gs_name] = []
        arranged = []
        for b, box in enumerate(boxes):
            if (gs_name, b) not in recipes:
                sys.exit("sbox_synth: no recipe for %s S%d" % (gs_name, b + 1))
            exprs, outputs = recipes[(gs_name, b)]
            if not well_formed(exprs, outputs) or evaluate(exprs, outputs) != output_tts(box):
                sys.exit("sbox_synth: the recipe for %s S%d does not compute the box" % (gs_name, b + 1))
            exprs, outputs, _ = arrange(gs_name, exprs, outputs)
            if evaluate(exprs, outputs) != output_tts(box):
                raise RuntimeError("S%d %s: circuit changed in rearranging" % (b + 1, gs_name))
            counts[gs_name].append(len(exprs))
            arranged.append((exprs, outputs))
            body.append("")
            body.extend(emit_function(gs_name, b, exprs, outputs))
        if gs_name == "gates":
            for parity in ("even", "odd"):
                body.append("")
                body.extend(emit_round(parity, arranged))
        if gs_name in PAIRED:
            for first in range(0, 8, 2):
                body.append("")
                body.extend(emit_pair(gs_name, first, arranged[first : first + 2]))
    summary = "; ".join("%s %s (%d in all)" % (n, " ".join(map(str, c)), sum(c)) for n, c in counts.items())
    body.insert(0, "")
    body.insert(1, "// Gates per box, S1..S8: %s." % summary)
    text = HEADER + "\n".join(body) + "\n\n" + FOOTER
    return text, counts


def search_task(task):
    gs_name, b, box, seconds, seed, start = task
    return (gs_name, b), search(gs_name, box, seconds, seed, score(gs_name), start)


def search_all(boxes, recipes, seconds, jobs, path, gate_sets=GATE_SETS, stint=120.0):
    """Searches every box in gate_sets for about `seconds` in all on
    `jobs` processes, in rounds of `stint` seconds per box, each round
    going on from the best circuit so far (the recipe's, where there is
    one). Writes the best of all to path after each round, so that a
    search stopped early keeps what it found."""
    tasks = 8 * len(gate_sets)
    rounds = max(1, round(seconds * jobs / (tasks * stint)))
    each = seconds * jobs / (tasks * rounds)
    best = dict(recipes)
    with multiprocessing.Pool(jobs) as pool:
        for r in range(rounds):
            tasks = [(gs_name, b, boxes[b], each, 1000 * r + 10 * b + GATE_SETS.index(gs_name),
                      best.get((gs_name, b)))
                     for gs_name in gate_sets for b in range(8)]
            for key, found in pool.imap_unordered(search_task, tasks):
                rank = score(key[0])
                if key not in best or rank(*found) < rank(*best[key]):
                    best[key] = found
            if len(best) == 16:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(format_recipes(best))
            print("round %d: %s" % (r + 1, " ".join("%s/S%d %d" % (k[0], k[1] + 1, len(v[0]))
                                                     for k, v in sorted(best.items()))), flush=True)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tables", default=DEFAULT_TABLES)
    parser.add_argument("--recipes", default=DEFAULT_RECIPES)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--search", action="store_true", help="search for new recipes first (minutes)")
    parser.add_argument("--check", action="store_true", help="compare with --output instead of writing it")
    parser.add_argument("--seconds", type=float, default=300, help="time the search takes (--search)")
    parser.add_argument("--jobs", type=int, default=5, help="searches at a time (--search)")
    parser.add_argument("--gate-sets", default=",".join(GATE_SETS), help="the gate sets to search (--search)")
    args = parser.parse_args()
    boxes = read_sboxes(args.tables)
    recipes = parse_recipes(args.recipes) if os.path.exists(args.recipes) or not args.search else {}
    if args.search:
        gate_sets = tuple(args.gate_sets.split(","))
        if not set(gate_sets) <= set(GATE_SETS):
            sys.exit("sbox_synth: --gate-sets takes " + ",".join(GATE_SETS))
        recipes = search_all(boxes, recipes, args.seconds, args.jobs, args.recipes, gate_sets)
        with open(args.recipes, "w", encoding="utf-8") as f:
            f.write(format_recipes(recipes))
    text, counts = generate(boxes, recipes)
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
