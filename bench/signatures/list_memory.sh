#!/usr/bin/env bash
# What loading very long hash lists costs in memory, each list alone in a
# signatures folder, loaded by the content check with an empty tree:
#   bench/signatures/list_memory.sh BENCH_HASH_TREE
#   1. ten million signature lines (73 bytes each, 730 MB): refused unread;
#   2. the longest list that loads: 512 MB of such lines (7.35 million);
#   3. ten million lines under 512 MB: comments, blank and malformed lines.
# Prints the status lines, the signatures held, the index's own bytes and the
# peak resident memory of the whole process.
set -euo pipefail

bench=$(realpath "$1")
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/signatures"

make_list() { # LINES KIND
  python3 - "$work/signatures/list.hsb" "$1" "$2" <<'PY'
import os, random, sys
path, count, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(7)
with open(path, "w", buffering=1 << 24) as out:
    for i in range(count):
        if kind == "signatures" or i % 4 == 0:
            out.write(f"{rng.getrandbits(256):064x}:{rng.randrange(10000, 100000)}:x\n")
        elif i % 4 == 1:
            out.write("# a comment\n")
        elif i % 4 == 2:
            out.write("\n")
        else:
            out.write("not a signature\n")
PY
}

measure() { # TITLE
  echo "== $1: $(stat -c %s "$work/signatures/list.hsb") bytes"
  /usr/bin/time -v "$bench" "$work/tree" "$work/signatures" 2>&1 |
    grep -E "^Hash list|signatures in|Maximum resident set size"
}

make_list 10000000 signatures
measure "10,000,000 signature lines"
# 512 MB of 73-byte lines.
make_list $(( (512 << 20) / 73 )) signatures
measure "$(( (512 << 20) / 73 )) signature lines, 512 MB"
make_list 10000000 mixed
measure "10,000,000 lines, a quarter of them signatures"
