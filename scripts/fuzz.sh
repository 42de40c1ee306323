#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build folder.
#   scripts/fuzz.sh [-d BUILD_DIR] [-t SECONDS] [NAME...]
# Every target listed in BUILD_DIR/fuzzers.txt (all fuzz_* executables of the
# build) runs for SECONDS (default 20), one after the other, or only the named
# ones. Each starts from its folder of starting inputs in the source tree
# (when there is one) and keeps what it learns in BUILD_DIR/corpus/NAME; a
# crash is written to BUILD_DIR/crashes/NAME/ and ends the script with a
# failure. One input running longer than BRINDLE_FUZZ_TIMEOUT seconds (default
# 30, wall clock, so generous for a busy machine) counts as a hang.
# Build first: cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang \
#   -DCMAKE_CXX_COMPILER=clang++ -DBRINDLE_FUZZ=ON && ninja -C build-fuzz brindle_fuzzers
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-fuzz
seconds=20
while getopts d:t: option; do
  case "$option" in
    d) build_dir="$OPTARG" ;;
    t) seconds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
list="$build_dir/fuzzers.txt"
[ -s "$list" ] || { echo "fuzz.sh: $list is missing or empty: configure with -DBRINDLE_FUZZ=ON" >&2; exit 1; }

wanted() {
  [ $# -eq 1 ] && return 0
  local name="$1" each
  shift
  for each in "$@"; do [ "$each" = "$name" ] && return 0; done
  return 1
}

ran=0
while IFS=$'\t' read -r name binary starting_inputs; do
  wanted "$name" "$@" || continue
  corpus="$build_dir/corpus/$name"
  crashes="$build_dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  inputs=("$corpus")
  [ -d "$starting_inputs" ] && inputs+=("$starting_inputs")
  echo "== $name: ${seconds}s"
  # Reaching the time limit is a pass; any finding (crash, leak, timeout,
  # sanitizer report, out of memory) makes libFuzzer exit non-zero.
  if ! "$binary" -max_total_time="$seconds" -timeout="${BRINDLE_FUZZ_TIMEOUT:-30}" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${inputs[@]}" >"$build_dir/corpus/$name.log" 2>&1; then
    tail -n 60 "$build_dir/corpus/$name.log"
    echo "fuzz.sh: $name found a fault; the input is in $crashes/" >&2
    exit 1
  fi
  grep -a -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build_dir/corpus/$name.log" || true
  ran=$((ran + 1))
done <"$list"
if [ "$ran" -eq 0 ]; then
  echo "fuzz.sh: no fuzz target matched: $*" >&2
  exit 1
fi
