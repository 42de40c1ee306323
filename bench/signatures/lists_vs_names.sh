#!/usr/bin/env bash
# What checking every file against 100,000 signatures adds to a scan:
# brindle-scan over the 200,000-file benchmark tree with a program folder
# whose signatures/ holds the lists, against the same scan with an empty
# signatures/ (names only), side by side in one hyperfine run, first on every
# core and then pinned to two:
#   bench/signatures/lists_vs_names.sh BRINDLE_SCAN PROGRAM_DIR [SIGNATURES] [RUNS]
# (`ninja bench_content_scan` runs it on the build's program folder.) PIN=CPUS
# names the cores of the pinned run (taskset's list, default 0,1). A third
# command, the program folder as built (the shipped eicar.hsb alone), shows
# what the size look-up costs by itself, without the long list to load.
#
# The tree's files hold 16 to 1,039 random bytes. The generated list's sizes
# run log-uniform from 1,000 bytes to 32 MiB, so they overlap the top of the
# tree's sizes: the files of 1,000 bytes and more, and those of the EICAR
# file's 68 (the shipped eicar.hsb), about 4 % of them, are read and hashed and
# match nothing. Two files do match: the EICAR test file under an innocent
# name and a planted sample whose hash is added to the list. Every other file
# costs the content check one statx, for its size.
#
# Prints the detections by content, how many files have a listed size, each
# run's table, and the ratios of the means to the names-only scan's, unpinned
# and pinned. The cache is warm. The tree lives in a hidden folder under /tmp
# (the scan lists the non-hidden part of /tmp as its temp folder on every run;
# a hidden tree keeps that listing from walking the tree a second time) and is
# removed at the end.
set -euo pipefail

scanner=$(realpath "$1")
program_dir=$(realpath "$2")
signatures=${3:-100000}
runs=${4:-15}
pin=${PIN:-0,1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
with_lists="$work/with-lists"
names_only="$work/names-only"
shipped_list="$work/shipped-list"

python3 "$here/../scan/generate_tree.py" "$tree" 20000 200000 --sizes 16 1039
# The two files that match: EICAR's 68 bytes (no line break) as a holiday
# note, and a sample of a listed size whose hash goes into the list.
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' \
    > "$tree/top03/mid07/leaf010/holiday.txt"
sample="$tree/top11/mid02/leaf020/invoice.pdf"
head -c 1020 /dev/urandom > "$sample"

for folder in "$with_lists" "$names_only" "$shipped_list"; do
  cp -r "$program_dir"/. "$folder/"
  rm -f "$folder/brindle.lock"
done
rm -rf "$names_only/signatures"
mkdir "$names_only/signatures"
python3 "$here/generate_hash_list.py" "$with_lists/signatures/bench.hsb" \
    "$((signatures - 1))" 1000 $((32 << 20))
echo "$(sha256sum "$sample" | cut -d' ' -f1):1020:Bench.Planted.Sample" \
    >> "$with_lists/signatures/bench.hsb"
echo "$(cat "$with_lists"/signatures/*.hsb | grep -v '^#' | grep -c .) signatures in the lists"

python3 - "$tree" "$with_lists/signatures" <<'PY'
import os, sys
tree, lists = sys.argv[1:]
listed = set()
for name in os.listdir(lists):
    for line in open(os.path.join(lists, name)):
        if line.strip() and not line.startswith("#"):
            listed.add(int(line.split(":")[1]))
sizes = [entry.stat().st_size for folder, _, names in os.walk(tree)
         for entry in os.scandir(folder) if entry.is_file()]
read = sum(size in listed for size in sizes)
print(f"{read} of {len(sizes)} files ({100 * read / len(sizes):.1f} %) have a listed size: "
      f"read and hashed")
PY

# Both see the same names; the lists add the two content detections. This
# also warms the cache.
detections() { "$scanner" --quiet --program-folder "$1" "$tree" | cut -f1-3 | sort || true; }
detections "$names_only" > "$work/names-only.txt"
detections "$with_lists" > "$work/with-lists.txt"
echo "detections: $(wc -l < "$work/names-only.txt") by name;" \
    "with the lists $(wc -l < "$work/with-lists.txt"), of them by content:"
grep -F 'Content match' "$work/with-lists.txt" | cut -f1,2 | sed 's/^/  /'
if comm -23 "$work/names-only.txt" "$work/with-lists.txt" | grep .; then
  echo "the lists lost the name detections above" >&2
  exit 1
fi

compare() { # TITLE [PINNING...]
  echo "== $1"
  "${@:2}" hyperfine --warmup 3 --runs "$runs" -i --export-json "$work/result.json" \
      --command-name "names only" "$scanner --program-folder $names_only $tree" \
      --command-name "with the lists" "$scanner --program-folder $with_lists $tree" \
      --command-name "shipped list only" "$scanner --program-folder $shipped_list $tree"
  python3 - "$work/result.json" "$1" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
names = results["names only"]
for title, r in results.items():
    print(f"{title:>17}: {r['mean'] * 1000:7.1f} ms (user {r['user'] * 1000:6.1f}, "
          f"system {r['system'] * 1000:6.1f}); {r['mean'] / names['mean']:.2f} x names only")
lists = results["with the lists"]
print(f"{sys.argv[2]}: ratio (with the lists / names only): {lists['mean'] / names['mean']:.2f}")
PY
}
compare "unpinned, $(nproc) cores"
compare "pinned to cores $pin" taskset -c "$pin"
