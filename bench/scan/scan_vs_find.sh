#!/usr/bin/env bash
# brindle-scan against find, fd (its default threads and one thread) and the
# plain one-thread walk, on one generated tree, in the same run:
#   bench/scan/scan_vs_find.sh BRINDLE_SCAN PLAIN_WALK [FOLDERS] [FILES] [RUNS]
# Prints hyperfine's table, each mean as a ratio of brindle-scan's, and the
# peak memory of each. The tree lives in a hidden folder under /tmp (the scan
# lists the non-hidden part of /tmp as its temp folder on every run; a hidden
# tree keeps that listing from walking the tree a second time) and is removed
# at the end.
set -euo pipefail

scanner=$(realpath "$1")
plain=$(realpath "$2")
folders=${3:-20000}
files=${4:-200000}
runs=${5:-15}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
fd=$(command -v fdfind || command -v fd)

python3 "$here/generate_tree.py" "$tree" "$folders" "$files"
# A folder excluded that the tree does not hold: every folder of the walk is
# asked about it, and none is passed by.
mkdir "$work/elsewhere"
# Warm the cache.
find "$tree" -xdev -iname '*.exe*' > /dev/null
"$scanner" "$tree" > /dev/null || true

hyperfine --warmup 3 --runs "$runs" -i --export-json "$work/result.json" \
    --command-name brindle-scan "$scanner $tree" \
    --command-name "brindle-scan --exclude" "$scanner --exclude $work/elsewhere $tree" \
    --command-name find "find $tree -xdev -iname '*.exe*'" \
    --command-name "fd -u" "$fd -u -g '*.exe*' $tree" \
    --command-name "fd -u -j1" "$fd -u -j1 -g '*.exe*' $tree" \
    --command-name "plain one-thread walk" "$plain $tree"

python3 - "$work/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
scan = next(r for r in results if r["command"] == "brindle-scan")
for r in results:
    print(f"{r['command']:>22}: {r['mean'] * 1000:7.1f} ms (user {r['user'] * 1000:6.1f}, "
          f"system {r['system'] * 1000:6.1f}); brindle-scan takes {scan['mean'] / r['mean']:.2f} x its time")
PY

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'; }
echo "peak memory over $files files in $folders folders (KiB):"
echo "  brindle-scan:          $(peak "$scanner" "$tree")"
echo "  find:                  $(peak find "$tree" -xdev -iname '*.exe*')"
echo "  fd -u:                 $(peak "$fd" -u -g '*.exe*' "$tree")"
echo "  plain one-thread walk: $(peak "$plain" "$tree")"
