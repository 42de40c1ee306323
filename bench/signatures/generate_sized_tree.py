#!/usr/bin/env python3
"""Generates a tree of FILES files of real sizes (log-uniform from 1 KiB to
4 MiB, as documents, pictures and programs are) in 50 folders, and a hash list
folder whose .hsb list holds one signature of every size found, with hashes
that match nothing: every file is then read and hashed, none is detected."""
import os
import random
import sys

tree, lists, file_count = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(20260501)  # the same tree on every run
sizes = set()
block = rng.randbytes(1 << 20)
for i in range(file_count):
    folder = os.path.join(tree, f"folder{i % 50:02d}")
    os.makedirs(folder, exist_ok=True)
    size = int(1024 * 4096 ** rng.random())
    sizes.add(size)
    with open(os.path.join(folder, f"file{i:05d}.bin"), "wb") as out:
        out.write(f"{i}\n".encode())
        left = size - len(f"{i}\n")
        while left > 0:
            piece = block[: min(left, len(block))]
            out.write(piece)
            left -= len(piece)
os.makedirs(lists, exist_ok=True)
with open(os.path.join(lists, "bench.hsb"), "w") as out:
    for size in sorted(sizes):
        out.write(f"{rng.getrandbits(256):064x}:{size}:Bench.Size{size}\n")
print(f"{file_count} files, {len(sizes)} sizes, under {tree}")
