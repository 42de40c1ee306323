#!/usr/bin/env python3
"""Generates a scan benchmark tree: FOLDERS folders holding FILES files in all,
three levels deep, with names of every scanned extension and of others, a few
of them known bad names.
  generate_tree.py ROOT FOLDERS FILES [--sizes SMALLEST LARGEST]
The files are empty, unless --sizes gives each one random bytes, as many as
drawn evenly from SMALLEST to LARGEST; the names are the same either way."""
import os
import random
import sys

root, folder_count, file_count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
sizes = None
if len(sys.argv) == 7 and sys.argv[4] == "--sizes":
    sizes = (int(sys.argv[5]), int(sys.argv[6]))
elif len(sys.argv) != 4:
    sys.exit("usage: generate_tree.py ROOT FOLDERS FILES [--sizes SMALLEST LARGEST]")
rng = random.Random(20081208)  # the same tree on every run
# Contents come from a generator of their own, so that the names do not
# depend on whether the files have any.
content_rng = random.Random(20260502)
extensions = [".exe", ".dll", ".jpg", ".zip", ".wmv", ".avi", ".mp3", ".wav", ".bmp", ".txt",
              ".dat", ".doc", ".html", ".c", ".h", ".png", ".py", ".EXE", ".Dll", ".exe.bak"]
known_bad = ["msblast.exe", "teekids.exe", "MSBLAST.EXE"]

top = 20
per_top = 20
leaves_wanted = folder_count - top - top * per_top
per_middle = max(1, -(-leaves_wanted // (top * per_top)))  # rounded up: at least FOLDERS
leaves = []
for a in range(top):
    for b in range(per_top):
        for c in range(per_middle):
            leaves.append(os.path.join(root, f"top{a:02d}", f"mid{b:02d}", f"leaf{c:03d}"))
for leaf in leaves:
    os.makedirs(leaf, exist_ok=True)
folders = top + top * per_top + len(leaves)

per_leaf, extra = divmod(file_count, len(leaves))
made = 0
for i, leaf in enumerate(leaves):
    for j in range(per_leaf + (1 if i < extra else 0)):
        if rng.random() < 0.0005:
            name = rng.choice(known_bad)
        else:
            name = f"file{j:03d}_{rng.randrange(1 << 20):05x}{rng.choice(extensions)}"
        with open(os.path.join(leaf, name), "wb") as out:
            if sizes:
                out.write(content_rng.randbytes(content_rng.randint(*sizes)))
        made += 1
print(f"{made} files in {folders} folders under {root}")
