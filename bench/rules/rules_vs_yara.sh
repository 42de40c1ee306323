#!/usr/bin/env bash
# Scanning with one YARA rules file against Debian's yara, and a second full
# scan of the unchanged tree against the first, in one hyperfine run:
#   bench/rules/rules_vs_yara.sh BRINDLE_SCAN PROGRAM_DIR [FILES] [RUNS]
# (`ninja bench_rules` runs it on the build's program folder.) The tree is
# plain files (no archives): FILES files of 1 to 64 KiB of random bytes, a few
# of which hold a string some rule looks for. Both scanners are pinned to two
# cores (PIN=CPUS, taskset's list, default 0,1) and yara runs two threads
# (-p 2). The commands:
#   - brindle-scan, first scan: its verdicts file removed before each run;
#   - brindle-scan, second scan: the verdicts of the scan before it kept;
#   - yara -r -p 2 RULES TREE.
# First both must match the same files. Prints hyperfine's table and the
# ratios of the means: first scan / yara, second scan / first scan. The tree
# lives in a hidden folder under /tmp and is removed at the end.
set -euo pipefail

scanner=$(realpath "$1")
program_dir=$(realpath "$2")
files=${3:-20000}
runs=${4:-10}
pin=${PIN:-0,1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/.brindle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
program="$work/program"

python3 "$here/../scan/generate_tree.py" "$tree" 2000 "$files" --sizes 1024 65536
printf 'a note: please send the money by Friday\n' > "$tree/top02/mid03/leaf003/note.txt"
printf 'MZ\x90\x00 and then the payload' > "$tree/top07/mid01/leaf002/tool.exe"
head -c 30000 /dev/urandom > "$tree/top12/mid05/leaf003/data.bin"
printf 'hidden trigger string' >> "$tree/top12/mid05/leaf003/data.bin"

cp -r "$program_dir"/. "$program/"
rm -f "$program/brindle.lock" "$program/verdicts.cache"
rules="$program/signatures/bench.yar"
cat > "$rules" <<'YAR'
rule AsksForMoney { strings: $a = "send the money" nocase condition: $a }
rule MarkedPayload { strings: $m = { 4D 5A ?? 00 } $p = "payload" condition: $m at 0 and $p }
rule HiddenTrigger { strings: $t = "hidden trigger string" condition: $t }
rule ManyWords { strings: $a = "cryptolocker" $b = "ransom note" $c = { E8 ?? ?? ?? ?? 5D C3 } condition: any of them }
YAR
du -sh "$tree"
# A file's verdict is kept only once its times are two seconds old.
sleep 3

brindle() { taskset -c "$pin" "$scanner" --quiet --json --program-folder "$program" "$tree"; }
# The same files matched; this also warms the page cache.
rm -f "$program/verdicts.cache"
diff <(brindle | python3 -c '
import json, sys
for line in sys.stdin:
    row = json.loads(line)
    if row.get("detected_by") == "rule":
        print(row["path"])' | sort) \
     <(taskset -c "$pin" yara -r -p 2 "$rules" "$tree" | cut -d' ' -f2- | sort -u)
echo "the same files matched: $(taskset -c "$pin" yara -r -p 2 "$rules" "$tree" | cut -d' ' -f2- | sort -u | wc -l)"

quiet_scan="taskset -c $pin $scanner --quiet --program-folder $program $tree > /dev/null || true"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/result.json" \
    --command-name "brindle-scan, first scan" --prepare "rm -f $program/verdicts.cache" \
    "$quiet_scan" \
    --command-name "brindle-scan, second scan" --prepare "$quiet_scan" "$quiet_scan" \
    --command-name "yara -r -p 2" --prepare "true" \
    "taskset -c $pin yara -r -p 2 $rules $tree > /dev/null"

python3 - "$work/result.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
first = results["brindle-scan, first scan"]
second = results["brindle-scan, second scan"]
yara = results["yara -r -p 2"]
print(f"first scan {first * 1000:.1f} ms; second scan {second * 1000:.1f} ms; "
      f"yara -r -p 2 {yara * 1000:.1f} ms")
print(f"ratio (first scan / yara -r -p 2): {first / yara:.2f}")
print(f"ratio (second scan / first scan): {second / first:.2f}")
PY
