#!/usr/bin/env python3
"""Takes into the recipes the circuits that searches on single boxes
(sbox_box_search.py) wrote, where one is better than the recipe's by the
generator's ranking (fewer gates, then shorter chains, then fewer live
signals), after checking it against its box on all 64 inputs.

Usage: sbox_merge.py [--recipes sbox_recipes.txt] FOUND...
Then run sbox_synth.py to write the header from the recipes.
"""

import argparse
import sys

sys.dont_write_bytecode = True

from sbox_logic import evaluate, output_tts
from sbox_synth import DEFAULT_RECIPES, DEFAULT_TABLES, format_recipes, parse_recipes, read_sboxes, score, well_formed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--recipes", default=DEFAULT_RECIPES)
    parser.add_argument("found", nargs="+")
    args = parser.parse_args()
    boxes = read_sboxes(DEFAULT_TABLES)
    recipes = parse_recipes(args.recipes)
    changed = False
    for path in args.found:
        # A search appends each new best, so a box's last line is its best.
        for key, circuit in parse_recipes(path).items():
            gs_name, b = key
            if not well_formed(*circuit) or evaluate(*circuit) != output_tts(boxes[b]):
                sys.exit("sbox_merge: a circuit in %s does not compute %s S%d" % (path, gs_name, b + 1))
            rank = score(gs_name)
            if key not in recipes or rank(*circuit) < rank(*recipes[key]):
                print("%s S%d: %s -> %s (%s)" % (gs_name, b + 1, rank(*recipes[key]) if key in recipes else "-",
                                                 rank(*circuit), path))
                recipes[key] = circuit
                changed = True
    if changed:
        with open(args.recipes, "w", encoding="utf-8") as f:
            f.write(format_recipes(recipes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
