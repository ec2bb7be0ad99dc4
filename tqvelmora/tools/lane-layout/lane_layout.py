#!/usr/bin/env python3
"""The nibble layout of the AVX2 lane kernel (ecb_lanes_avx2.cpp).

That kernel looks up each S-box's four output bits as one nibble, puts box
b's nibble at bits 4 * slot[b] .. 4 * slot[b] + 3 of a word, with nibble
bit n holding the box's output bit order[b][n] (0 = its first), and then
moves the word's bits to the places that P and the state's frame give them:
one shift and one mask for each distance that some bit moves. This search
picks the slots and orders that leave the fewest distances (hill climbing
from random starts; about five seconds). Any layout is correct; this one is
cheap. Reads P and the frame's rotation from des_tables.h. Prints the
layout as C++; with --check, also compares it with the kernel's and
exits 1 on a difference.

Usage: lane_layout.py [--seed N] [--starts N] [--check]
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--starts", type=int, default=2000)
    parser.add_argument("--check", action="store_true", help="compare with the kernel's layout")
    args = parser.parse_args()
    place, rng = read_places(), random.Random(args.seed)
    best = min((climb(place, rng) for _ in range(args.starts)), key=lambda c: c[0])
    cost, slots, orders = best
    print("// %d distances: %s" % (cost, sorted(distances(place, slots, orders))))
    print("constexpr int kSlot[8] = {%s};" % ", ".join(map(str, slots)))
    print("constexpr int kOrder[8][4] = {%s};" % ", ".join("{%s}" % ", ".join(map(str, o)) for o in orders))
    if args.check:
        kernel = re.sub(r"\s+", "", open(KERNEL, encoding="utf-8").read())
        ints = lambda s: [int(n) for n in re.findall(r"\d+", s)]
        kept_slots = ints(re.search(r"kSlot\[8\]=\{(.*?)\};", kernel).group(1))
        kept_orders = ints(re.search(r"kOrder\[8\]\[4\]=\{(.*?)\}\};", kernel).group(1))
        if kept_slots != slots or kept_orders != sum(orders, []):
            sys.exit("lane_layout: the kernel's layout is not this one")


if __name__ == "__main__":
    main()
