#!/usr/bin/env python3
"""Writes a .hsb hash list of COUNT signatures that match nothing: random
SHA-256 values, with sizes drawn log-uniform from SMALLEST to LARGEST bytes,
as samples of programs and documents spread over their sizes.
  generate_hash_list.py LIST COUNT SMALLEST LARGEST"""
import random
import sys

path, count, smallest, largest = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(20260503)  # the same list on every run
with open(path, "w") as out:
    for i in range(count):
        size = int(smallest * (largest / smallest) ** rng.random())
        out.write(f"{rng.getrandbits(256):064x}:{size}:Bench.Random{i}\n")
