#!/usr/bin/env python3
"""The nibble layout of the AVX2 lane kernel (ecb_lanes_avx2.cpp).

That kernel looks up each S-box's four output bits as one nibble, puts box
b's nibble at bits 4 * slot[b] .. 4 * slot[b] + 3 of a word, with nibble
bit n holding the box's output bit order[b][n] (0 = its first), and then
moves the word's bits to the places that P and the state's frame give them:
one shift and one mask for each distance that some bit moves. This search
picks the slots and orders that leave the fewest distances (hill climbing
from random starts; about five seconds). Any layout is correct; this one is
cheap. Reads P and the frame's rotation from des_tables.h and prints the
layout it finds as C++.

With --check it searches nothing: it reads the kernel's layout and checks
what the kernel needs of it, whatever layout a search gave. Each box's
nibble has a slot of its own and each nibble bit one of the box's output
bits, so that every S-box output bit is in exactly one bit of the word; the
kernel's moves, one shift and one mask per distance, take each of those
bits to the place that P and the frame give it and nothing anywhere else;
and there are no more moves than --most-moves (the cost the kernel's speed
was measured with). Exits 1, naming the property, if one fails.

Usage: lane_layout.py [--seed N] [--starts N]
       lane_layout.py --check [--most-moves N]
"""

import argparse
import itertools
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "..", "..", "src", "des_tables.h")
KERNEL = os.path.join(HERE, "..", "..", "src", "ecb_lanes_avx2.cpp")


def read_places():
    """place[q]: where S-output bit q (0-based) lands in the round's output."""
    text = open(TABLES, encoding="utf-8").read()
    p = [int(n) for n in re.findall(r"\d+", re.search(r"kP = \{(.*?)\};", text, re.S).group(1))]
    rotation = int(re.search(r"kStateRotation = (\d+);", text).group(1))
    place = [0] * 32
    for index, source in enumerate(p):
        place[source - 1] = (31 - index - rotation) % 32
    return place


def distances(place, slots, orders):
    return {place[4 * box + orders[box][n]] - (4 * slots[box] + n) for box in range(8) for n in range(4)}


def climb(place, rng):
    orders_all = list(itertools.permutations(range(4)))
    slots = list(range(8))
    rng.shuffle(slots)
    orders = [list(rng.choice(orders_all)) for _ in range(8)]
    cost = len(distances(place, slots, orders))
    improved = True
    while improved:
        improved = False
        for box in range(8):
            for order in orders_all:
                old, orders[box] = orders[box], list(order)
                new = len(distances(place, slots, orders))
                if new < cost:
                    cost, improved = new, True
                else:
                    orders[box] = old
        for a, b in itertools.combinations(range(8), 2):
            slots[a], slots[b] = slots[b], slots[a]
            new = len(distances(place, slots, orders))
            if new < cost:
                cost, improved = new, True
            else:
                slots[a], slots[b] = slots[b], slots[a]
    return cost, slots, orders


def read_kernel_layout():
    """kSlot and kOrder as the kernel states them."""
    kernel = re.sub(r"\s+", "", open(KERNEL, encoding="utf-8").read())
    ints = lambda s: [int(n) for n in re.findall(r"-?\d+", s)]
    slots = ints(re.search(r"kSlot\[8\]=\{(.*?)\};", kernel).group(1))
    flat = ints(re.search(r"kOrder\[8\]\[4\]=\{(.*?)\}\};", kernel).group(1))
    return slots, [flat[4 * box : 4 * box + 4] for box in range(8)]


def layout_faults(place, slots, orders, most_moves):
    """What the kernel needs of a layout and this one lacks (empty if none)."""
    if len(slots) != 8 or sorted(slots) != list(range(8)):
        return ["the slots %s are not the eight nibbles of the word, one each" % slots]
    if len(orders) != 8 or any(sorted(order) != list(range(4)) for order in orders):
        return ["a nibble order of %s does not hold each of its box's four bits once" % orders]
    # The word bit of each S-box output bit q (box q // 4, its bit q % 4).
    word_bit = {}
    for box in range(8):
        for n in range(4):
            word_bit[4 * box + orders[box][n]] = 4 * slots[box] + n
    faults = []
    if sorted(word_bit.values()) != list(range(32)):
        faults.append("two output bits share a bit of the word")
    # The kernel's moves: for each distance, the bits moved by it, as the
    # mask of their new places (ecb_lanes_avx2.cpp, make_moves).
    masks = {}
    for q in range(32):
        d = place[q] - word_bit[q]
        masks[d] = masks.get(d, 0) | (1 << place[q])
    # Run them on each output bit alone: it must come out at its place only.
    for q in range(32):
        word = 1 << word_bit[q]
        out = 0
        for d, mask in masks.items():
            shifted = (word << d) if d >= 0 else (word >> -d)
            out |= shifted & mask & 0xFFFFFFFF
        if out != 1 << place[q]:
            faults.append("output bit %d ends at %s, not at bit %d alone" % (q, bin(out), place[q]))
    if len(masks) > most_moves:
        faults.append("%d moves, more than %d" % (len(masks), most_moves))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--starts", type=int, default=2000)
    parser.add_argument("--check", action="store_true", help="check the kernel's layout")
    parser.add_argument("--most-moves", type=int, default=10, help="with --check: the moves allowed")
    args = parser.parse_args()
    place = read_places()
    if args.check:
        slots, orders = read_kernel_layout()
        faults = layout_faults(place, slots, orders, args.most_moves)
        for fault in faults:
            print("lane_layout: the kernel's layout: %s" % fault, file=sys.stderr)
        if faults:
            sys.exit(1)
        print("the kernel's layout: %d moves: %s" % (len(distances(place, slots, orders)),
                                                    sorted(distances(place, slots, orders))))
        return
    rng = random.Random(args.seed)
    best = min((climb(place, rng) for _ in range(args.starts)), key=lambda c: c[0])
    cost, slots, orders = best
    print("// %d distances: %s" % (cost, sorted(distances(place, slots, orders))))
    print("constexpr int kSlot[8] = {%s};" % ", ".join(map(str, slots)))
    print("constexpr int kOrder[8][4] = {%s};" % ", ".join("{%s}" % ", ".join(map(str, o)) for o in orders))


if __name__ == "__main__":
    main()
