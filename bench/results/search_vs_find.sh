#!/usr/bin/env bash
# The removal search for five names against one `find -iname` walk per name
# (what searching name by name costs), on one generated tree, in one run:
#   bench/results/search_vs_find.sh BENCH_FIND_INSTANCES [FOLDERS] [FILES]
# Prints hyperfine's table and the ratio of the means. The tree lives in a
# hidden folder under /tmp and is removed at the end.
set -euo pipefail

search=$(realpath "$1")
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
python3 "$(dirname "$0")/../scan/generate_tree.py" "$tree" "${2:-20000}" "${3:-200000}"
names="msblast.exe teekids.exe file001_00000.dll readme.txt setup.exe"
find_each="for n in $names; do find $tree -xdev -iname \"\$n\"; done"
# Both must list the same files.
diff <("$search" "$tree" $names | sort) <(bash -c "$find_each" | sort)

hyperfine --warmup 3 --runs 15 --export-json "$work/result.json" \
    --command-name removal-search "$search $tree $names" \
    --command-name find-per-name "$find_each" \
    --command-name find-once "find $tree -xdev -iname msblast.exe"

python3 - "$work/result.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
search, each, once = results["removal-search"], results["find-per-name"], results["find-once"]
print(f"removal search (5 names) {search * 1000:.1f} ms; find per name {each * 1000:.1f} ms; "
      f"one find walk {once * 1000:.1f} ms")
print(f"ratio against find per name: {search / each:.2f}; against one find walk: {search / once:.2f}")
PY
