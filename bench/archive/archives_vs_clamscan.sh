#!/usr/bin/env bash
# Looking inside archives: brindle-scan against clamscan -r over a tree of
# 1,000 archives with the same one-line hash list (the clam.exe sample of
# clamav-testfiles), side by side in one hyperfine run, after checking that
# both find the same files:
#   bench/archive/archives_vs_clamscan.sh BRINDLE_SCAN PROGRAM_DIR [RUNS]
# (`ninja bench_archive_scan` runs it on the build's program folder.)
#
# The tree: the package's samples that libarchive reads (zip, 7z, cab, the
# four cpio forms, tar.gz, bzip2, a zip of bzip2), each copied 40 times, and
# 520 archives of random bytes (zip, tar.gz, tar.xz, 7z-less: what Python
# writes) of 1 KiB to 256 KiB, in 20 folders. The cache is warm. Prints the
# table and the ratio of the means (brindle-scan / clamscan).
set -euo pipefail

scanner=$(realpath "$1")
program_dir=$(realpath "$2")
runs=${3:-10}
samples=/usr/share/clamav-testfiles
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
program="$work/program"

readable=(clam.zip clam.7z clam.cab clam.bin-be.cpio clam.bin-le.cpio clam.newc.cpio
          clam.odc.cpio clam.tar.gz clam.exe.bz2 clam.bz2.zip clam_cache_emax.tgz clam.exe)
mkdir -p "$tree"
for copy in $(seq 1 40); do
  folder="$tree/f$((copy % 20))"
  mkdir -p "$folder"
  for name in "${readable[@]}"; do cp "$samples/$name" "$folder/$copy-$name"; done
done
python3 - "$tree" <<'PY'
import io, os, random, sys, tarfile, zipfile
tree = sys.argv[1]
rng = random.Random(37)
for i in range(520):
    folder = os.path.join(tree, "f%d" % (i % 20))
    data = rng.randbytes(rng.randint(1 << 10, 256 << 10))
    kind = i % 3
    if kind == 0:
        with zipfile.ZipFile(os.path.join(folder, "r%d.zip" % i), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("docs/part%d.bin" % i, data)
            z.writestr("readme.txt", b"random archive %d\n" % i)
    else:
        mode, suffix = ("w:gz", "tgz") if kind == 1 else ("w:xz", "txz")
        with tarfile.open(os.path.join(folder, "r%d.%s" % (i, suffix)), mode) as t:
            info = tarfile.TarInfo("data/part%d.bin" % i)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))
PY
echo "$(find "$tree" -type f | wc -l) files"

cp -r "$program_dir"/. "$program/"
rm -f "$program/brindle.lock"
rm -rf "$program/signatures"
mkdir "$program/signatures"
echo "$(sha256sum "$samples/clam.exe" | cut -d' ' -f1):544:ClamAV-Test-File" \
    > "$program/signatures/clam.hsb"
list="$program/signatures/clam.hsb"

ours() { "$scanner" --quiet --with-path --program-folder "$program" "$tree" | awk -F'\t' '{print $NF}' | sort || true; }
theirs() { clamscan --no-summary --infected -r -d "$list" "$tree" | sed 's/: .* FOUND$//' | sort || true; }
ours > "$work/ours.txt"
theirs > "$work/theirs.txt"
if ! diff -q "$work/ours.txt" "$work/theirs.txt" > /dev/null; then
  echo "brindle-scan and clamscan found different files:" >&2
  diff "$work/ours.txt" "$work/theirs.txt" | head -20 >&2
  exit 1
fi
echo "both found the same $(wc -l < "$work/ours.txt") files"

hyperfine -i --warmup 1 --runs "$runs" --export-json "$work/times.json" \
  -n brindle-scan "$scanner --quiet --program-folder $program $tree" \
  -n clamscan "clamscan --no-summary --infected -r -d $list $tree"
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print("brindle-scan / clamscan -r: %.2fx" % (results["brindle-scan"] / results["clamscan"]))
PY
