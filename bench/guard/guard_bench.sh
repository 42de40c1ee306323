#!/bin/bash
# The guard's cost, as a ratio in one run: opens (and a make -j2 of a small
# C project) with brindle-guard on a tmpfs against the same with no guard.
# Everything happens in a mount namespace of its own, on a tmpfs mounted
# there: no other process sees the guarded mount. Needs root.
#   guard_bench.sh GUARD_TOOL OPENER PROGRAM_DIR
set -euo pipefail
if [[ ${BRINDLE_GUARD_BENCH_INSIDE:-} != 1 ]]; then
    exec env BRINDLE_GUARD_BENCH_INSIDE=1 unshare --mount --propagation private "$0" "$@"
fi
guard_tool=$1 opener=$2 program_dir=$3
work=$(mktemp -d)
guarded=$work/guarded
program=$work/program
mkdir -p "$guarded" "$program/signatures"
mount -t tmpfs -o size=512m brindle-bench "$guarded"
trap 'kill "${guard_pid:-}" 2>/dev/null || true; wait 2>/dev/null || true; umount -l "$guarded"; rm -rf "$work"' EXIT

# The installation's definitions, and a hash list of one 4 KB file, so that
# every 4 KB file is hashed when first opened.
cp "$program_dir"/*.mdb "$program_dir"/DatabasePassword.txt "$program/" 2>/dev/null || true
head -c 4096 /dev/urandom > "$work/listed"
printf '%s:4096:Bench-Listed\n' "$(sha256sum "$work/listed" | cut -d' ' -f1)" > "$program/signatures/bench.hsb"

mkdir -p "$guarded/judged" "$guarded/plain-first" "$guarded/guarded-first"
for file in $(seq 1 1000); do head -c 4096 /dev/zero > "$guarded/judged/$file"; done

# A small C project of 200 files and its Makefile; each build starts clean.
write_project() {
    mkdir -p "$1"
    printf 'static inline int helper(int x) { return x * 3 + 1; }\n' > "$1/common.h"
    for n in $(seq 1 200); do
        printf '#include "common.h"\nint part%d(int x) { return helper(x) + %d; }\n' "$n" "$n" > "$1/part$n.c"
    done
    printf 'int main(void) { return 0; }\n' > "$1/main.c"
    printf 'OBJS = $(patsubst %%.c,%%.o,$(wildcard *.c))\nprogram: $(OBJS)\n\t$(CC) -o $@ $^\nclean:\n\trm -f *.o program\n' > "$1/Makefile"
}
# The fastest of three clean builds: one build is at the mercy of whatever
# else the machine runs for those two seconds.
time_build() {
    local start end times=()
    for run in 1 2 3; do
        make -s -C "$1" clean > /dev/null
        start=$(date +%s.%N)
        make -s -j2 -C "$1" > /dev/null
        end=$(date +%s.%N)
        times+=("$end - $start")
    done
    python3 -c "print(min(${times[0]}, ${times[1]}, ${times[2]}))"
}
write_project "$guarded/project"
time_build "$guarded/project" > /dev/null # the compiler in the page cache
plain_build=$(time_build "$guarded/project")

start_guard() {
    "$guard_tool" --program-folder "$program" --mount "$guarded" > "$work/refused" 2> "$work/guard.err" &
    guard_pid=$!
    until grep -q 'guarding' "$work/guard.err"; do
        kill -0 "$guard_pid" || { cat "$work/guard.err"; exit 1; }
        sleep 0.05
    done
}

echo "100,000 opens of 1,000 clean files of 4 KB already judged:"
"$opener" again "$guarded/judged" 1000 > /dev/null # warm the page cache
plain=$("$opener" again "$guarded/judged" 100000)
start_guard
"$opener" again "$guarded/judged" 1000 > /dev/null # each file judged once
guarded_again=$("$opener" again "$guarded/judged" 100000)

echo "make -j2 of a C project of 200 files:"
guarded_build=$(time_build "$guarded/project")

echo "first opens of 10,000 new clean files of 4 KB:"
guarded_first=$("$opener" first "$guarded/guarded-first" 10000)
kill "$guard_pid"; wait "$guard_pid" || true; guard_pid=
plain_first=$("$opener" first "$guarded/plain-first" 10000)

python3 - "$plain" "$guarded_again" "$plain_first" "$guarded_first" "$plain_build" "$guarded_build" <<'PY'
import sys
plain, again, plain_first, first, plain_build, build = map(float, sys.argv[1:])
print(f"  judged files:  no guard {plain:.3f} s, guarded {again:.3f} s, ratio {again / plain:.2f}x (at most 1.1x)")
print(f"  new files:     no guard {plain_first:.3f} s, guarded {first:.3f} s, ratio {first / plain_first:.2f}x (at most 3x)")
print(f"  make -j2:      no guard {plain_build:.3f} s, guarded {build:.3f} s, ratio {build / plain_build:.2f}x (at most 1.2x)")
PY
tail -n 1 "$work/guard.err"
