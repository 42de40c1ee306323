#!/usr/bin/env bash
# brindle-scan with the shipped lists (which make the walk look at every
# file's size) against `fdfind -u -S -100k` (which also looks at every
# file's size), both pinned to two cores, on the 200,000-file tree:
#   bench/scan/sizes_vs_fd.sh BRINDLE_SCAN PLAIN_WALK [ROUNDS] [RUNS] [CORES]
# The machine may be loaded by others, so the two are measured in rounds,
# one after the other in each round; each round gives one ratio (brindle-scan's
# mean over fd's), and the script prints every round's ratio, their median
# and their spread. A third command, brindle-scan with no lists (names
# only), shows what the look at the sizes costs; the plain one-thread walk
# with and without --sizes shows what one statx a file costs the kernel
# alone, the floor of that look (its CPU time, user and system).
# brindle-scan runs twice: its first scan, with no verdicts kept (the
# verdicts file is removed before each run), and a scan with them warm.
# TREE_SIZES="SMALLEST LARGEST" gives the files random contents of those
# sizes, so that every file the lists' sizes or the archive look want is
# opened (the tree's files are empty otherwise).
set -euo pipefail

scanner=$(realpath "$1")
plain=$(realpath "$2")
rounds=${3:-5}
runs=${4:-10}
cores=${5:-0,1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
fd=$(command -v fdfind || command -v fd)

# A program folder like the shipped one but without hash lists: the walk
# then reads names alone.
names_only="$work/names-only"
mkdir -p "$names_only/signatures"
for file in "$(dirname "$scanner")"/*; do
    [[ -f $file && ! -x $file ]] && cp "$file" "$names_only/"
done

# The shipped program folder, copied so that its verdicts file is the bench's.
program="$work/program"
mkdir -p "$program"
for file in "$(dirname "$scanner")"/*; do
    [[ -f $file && ! -x $file && $(basename "$file") != verdicts.cache ]] && cp "$file" "$program/"
done
cp -r "$(dirname "$scanner")/signatures" "$program/"
verdicts="$program/verdicts.cache"

# shellcheck disable=SC2086 # TREE_SIZES holds two numbers
python3 "$here/generate_tree.py" "$tree" 20000 200000 ${TREE_SIZES:+--sizes $TREE_SIZES}
"$scanner" -q --program-folder "$program" "$tree" > /dev/null || true
"$fd" -u -S -100k . "$tree" > /dev/null

pin="taskset -c $cores"
for round in $(seq "$rounds"); do
    hyperfine -N -i --warmup 2 --runs "$runs" --export-json "$work/round$round.json" \
        --prepare true --prepare "rm -f $verdicts" --prepare true --prepare true \
        --prepare true --prepare true \
        --command-name brindle-scan "$pin $scanner -q --program-folder $program $tree" \
        --command-name "brindle-scan, first scan" \
        "$pin $scanner -q --program-folder $program $tree" \
        --command-name "fd -u -S -100k" "$pin $fd -u -S -100k . $tree" \
        --command-name "brindle-scan, names only" \
        "$pin $scanner -q --program-folder $names_only $tree" \
        --command-name "plain walk" "$pin $plain $tree" \
        --command-name "plain walk, sizes" "$pin $plain $tree --sizes" > /dev/null 2>&1
done

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
ratios, first_ratios, names_ratios = [], [], []
for round in range(1, rounds + 1):
    results = {r["command"]: r for r in json.load(open(f"{work}/round{round}.json"))["results"]}
    scan, fd, names = (results[k] for k in ("brindle-scan", "fd -u -S -100k",
                                            "brindle-scan, names only"))
    plain, sizes = results["plain walk"], results["plain walk, sizes"]
    first = results["brindle-scan, first scan"]
    first_ratios.append(first["mean"] / fd["mean"])
    cpu = lambda r: r["user"] + r["system"]
    ratios.append(scan["mean"] / fd["mean"])
    names_ratios.append(names["mean"] / scan["mean"])
    print(f"round {round}: brindle-scan {scan['mean'] * 1000:6.1f} ms "
          f"(user {scan['user'] * 1000:5.1f}, system {scan['system'] * 1000:5.1f}), "
          f"fd {fd['mean'] * 1000:6.1f} ms (user {fd['user'] * 1000:5.1f}, "
          f"system {fd['system'] * 1000:5.1f}), names only {names['mean'] * 1000:6.1f} ms; "
          f"brindle-scan / fd = {ratios[-1]:.2f}")
    print(f"  first scan (no verdicts kept) {first['mean'] * 1000:6.1f} ms "
          f"(user {first['user'] * 1000:5.1f}, system {first['system'] * 1000:5.1f}); "
          f"first scan / fd = {first_ratios[-1]:.2f}")
    print(f"  CPU a file for the look at its size: brindle-scan "
          f"{(cpu(scan) - cpu(names)) / 200000 * 1e6:.2f} us, one statx in the plain walk "
          f"{(cpu(sizes) - cpu(plain)) / 200000 * 1e6:.2f} us")
print(f"brindle-scan / fd: median {statistics.median(ratios):.2f}, "
      f"from {min(ratios):.2f} to {max(ratios):.2f} over {rounds} rounds")
print(f"first scan / fd: median {statistics.median(first_ratios):.2f}, "
      f"from {min(first_ratios):.2f} to {max(first_ratios):.2f} over {rounds} rounds")
print(f"names only / brindle-scan: median {statistics.median(names_ratios):.2f}")
PY
