#!/usr/bin/env bash
# A Downloads folder: 200 files of 5 MB in one folder, their size in a hash
# list (so that every one is read and hashed), brindle-scan's first scan (the
# verdicts file removed before each run) against
# `find -print0 | xargs -0 -P8 -n25 openssl dgst -sha256`, in one hyperfine
# run, after checking that brindle-scan finds the one file whose hash is
# listed:
#   bench/scan/downloads_vs_openssl.sh BRINDLE_SCAN [RUNS] [FILES]
# Prints the table and the ratio of the means (brindle-scan / openssl).
set -euo pipefail

scanner=$(realpath "$1")
runs=${2:-10}
files=${3:-200}
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
folder="$work/Downloads"
program="$work/program"
size=$((5 * 1000 * 1000))

mkdir -p "$folder" "$program"
python3 - "$folder" "$files" "$size" <<'PY'
import os, random, sys
folder, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(37)
for i in range(files):
    with open(os.path.join(folder, "download-%03d.bin" % i), "wb") as out:
        out.write(rng.randbytes(size))
PY
for file in "$(dirname "$scanner")"/*; do
    [[ -f $file && ! -x $file && $(basename "$file") != verdicts.cache ]] && cp "$file" "$program/"
done
mkdir -p "$program/signatures"
listed="$folder/download-100.bin"
echo "$(sha256sum "$listed" | cut -d' ' -f1):$size:Bench-Listed-File" > "$program/signatures/bench.hsb"
verdicts="$program/verdicts.cache"

found=$("$scanner" --program-folder "$program" "$folder" | grep -c "download-100.bin" || true)
[[ $found -ge 1 ]] || { echo "brindle-scan did not find $listed" >&2; exit 1; }

openssl_line="find $folder -type f -print0 | xargs -0 -P8 -n25 openssl dgst -sha256 > /dev/null"
hyperfine -i --warmup 2 --runs "$runs" --export-json "$work/result.json" \
    --prepare "rm -f $verdicts" --prepare true \
    --command-name "brindle-scan, first scan" \
    "$scanner -q --program-folder $program $folder" \
    --command-name "openssl dgst -sha256 -P8" "$openssl_line"

python3 - "$work/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
scan, openssl = results[0]["mean"], results[1]["mean"]
print(f"brindle-scan {scan * 1000:.0f} ms, openssl -P8 {openssl * 1000:.0f} ms: "
      f"brindle-scan / openssl = {scan / openssl:.2f}")
PY
