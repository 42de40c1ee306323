#!/usr/bin/env bash
# The content check's hashing against sha256sum on two processes, over one
# generated tree of real-sized files whose sizes all stand in the hash list,
# in the same run:
#   bench/signatures/hash_vs_sha256sum.sh BENCH_HASH_TREE [FILES] [RUNS]
# Both sides hash every file on two threads; first they must agree on every
# hash. Prints hyperfine's table and the ratio of the means. The tree lives in
# a hidden folder under /tmp and is removed at the end.
set -euo pipefail

bench=$(realpath "$1")
files=${2:-1500}
runs=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
lists="$work/signatures"

python3 "$here/generate_sized_tree.py" "$tree" "$lists" "$files"
du -sh "$tree"
sums="find $tree -type f -print0 | xargs -0 -P2 sha256sum"
# The same hash for every file; this also brings the tree into the cache.
diff <("$bench" "$tree" "$lists" 2 --print | sort -k2) <(bash -c "$sums" | sort -k2)

hyperfine --warmup 2 --runs "$runs" --export-json "$work/result.json" \
    --command-name "brindle content check" "$bench $tree $lists 2" \
    --command-name "sha256sum -P2" "$sums > /dev/null"

python3 - "$work/result.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = results["brindle content check"], results["sha256sum -P2"]
print(f"content check {ours * 1000:.1f} ms; sha256sum on two processes {theirs * 1000:.1f} ms")
print(f"ratio (content check / sha256sum): {ours / theirs:.2f}")
PY
