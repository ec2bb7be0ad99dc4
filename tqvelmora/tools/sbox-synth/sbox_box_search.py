#!/usr/bin/env python3
"""A long search on one box of one gate set, for one core.

Runs sbox_search.search in rounds of --stint seconds, each round going on
from the best circuit so far (the recipe's, or with --fresh a random one
first), and appends each new best to --out as a recipe line, so that
several of these can run side by side on different boxes and seeds and
their finds be merged into the recipes afterwards (sbox_merge.py).

For example, on core 0 at low priority, 80 minutes on S5 from scratch (new
searches from scratch found the most, more than going on from a recipe):
  nice -n 19 taskset -c 0 pypy3 sbox_box_search.py --box 5 --seed 3 \
      --seconds 4800 --fresh --out s5.txt
then: sbox_merge.py s5.txt ... && sbox_synth.py
"""

import argparse
import random
import sys
import time

sys.dont_write_bytecode = True

from sbox_search import search
from sbox_synth import DEFAULT_RECIPES, DEFAULT_TABLES, format_gate, parse_recipes, read_sboxes, score
from sbox_logic import evaluate, output_tts
from sbox_sat import window_walk


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--gate-set", default="gates")
    parser.add_argument("--box", type=int, required=True, help="1..8")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=3600)
    parser.add_argument("--stint", type=float, default=300)
    parser.add_argument("--fresh", action="store_true", help="start from a random circuit, not the recipe")
    parser.add_argument("--uphill", default="0.15,0.03",
                        help="how often the walk takes a move that adds 1, 2, ... gates")
    parser.add_argument("--stall", type=int, default=1500, help="moves without a new best before a bigger step")
    parser.add_argument("--windows", type=float, default=0,
                        help="seconds of exact window resynthesis (sbox_sat, needs cadical) after each round")
    parser.add_argument("--recipes", default=DEFAULT_RECIPES)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    b = args.box - 1
    box = read_sboxes(DEFAULT_TABLES)[b]
    rank = score(args.gate_set)
    best = None if args.fresh else parse_recipes(args.recipes)[(args.gate_set, b)]
    best_rank = None if best is None else rank(*best)
    end = time.monotonic() + args.seconds
    r = 0
    while time.monotonic() < end:
        stint = min(args.stint, max(10.0, end - time.monotonic()))
        found = search(args.gate_set, box, stint, args.seed * 1000 + r, rank, best,
                       uphill=tuple(float(p) for p in args.uphill.split(",")), stall=args.stall)
        r += 1
        if args.windows:
            lut = args.gate_set == "lut3"
            found = window_walk(found[0], found[1], args.windows, random.Random(args.seed * 1000 + r),
                                sizes=(3, 4, 5) if lut else (4, 5, 6, 7, 8), lut=lut)
        assert evaluate(*found) == output_tts(box)
        found_rank = rank(*found)
        if best is None or found_rank < best_rank:
            best, best_rank = found, found_rank
            with open(args.out, "a", encoding="utf-8") as f:
                f.write("%s S%d y=%s %s\n" % (args.gate_set, args.box, ",".join(map(str, best[1])),
                                              " ".join(format_gate(e) for e in best[0])))
        print("%s S%d seed %d round %d: %s (best %s)" % (args.gate_set, args.box, args.seed, r, found_rank, best_rank),
              flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
