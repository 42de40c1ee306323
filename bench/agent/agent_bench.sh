#!/usr/bin/env bash
# The Active Agent left on, in the whole program (bench_agent_program), on
# this machine, in one run:
#   bench/agent/agent_bench.sh BENCH_AGENT_PROGRAM PROGRAM_DIR BRINDLE_SCAN [WHAT...]
# WHAT is any of (default: all three)
#   small   300 passes over a location of two folders and one detected file:
#           CPU after the first pass, as a share of one core;
#   root    300 passes over /: the first pass against `brindle-scan /` (the
#           mean of three runs, just before), then CPU after the first pass;
#   memory  86,400 passes (a day at one a second) over the small location,
#           each started as soon as the last one ended: resident memory after
#           pass 100 and at the end.
# PASSES=N sets the number of passes of small and root, DAY=N that of memory.
# Runs under Xvfb when xvfb-run is installed, else on Qt's offscreen platform;
# sound goes to SDL's dummy driver, which mixes like a real device.
set -euo pipefail
bench=$(realpath "$1")
program_dir=$(realpath "$2")
scanner=$(realpath "$3")
shift 3
what=("$@")
[ ${#what[@]} -gt 0 ] || what=(small root memory)
passes=${PASSES:-300}
day=${DAY:-86400}

# Hidden, so that the temp-folder listing of every pass (the non-hidden part
# of /tmp) does not take in the bench's own files.
work=$(mktemp -d /tmp/.brindle-agent-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small/downloads" "$work/small/documents"
touch "$work/small/downloads/MSBLAST.EXE" "$work/small/documents/letter.txt"

prepare() { # prepare FOLDER LOCATION
  rm -rf "$1"
  cp -r "$program_dir"/. "$1/"
  rm -f "$1/brindle.lock"
  printf '"ON"\r\n' > "$1/realtime.txt"
  printf '"%s"\r\n' "$2" > "$1/Scanlocation.txt"
  printf '"OFFPerm"\r\n' > "$1/audio.txt"
}

run() { # run MODE FOLDER PASSES
  if command -v xvfb-run > /dev/null; then
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x900x24" "$bench" "$@"
  else
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$bench" "$@"
  fi
}

for item in "${what[@]}"; do
  case "$item" in
  small)
    echo "== $passes passes over a location of two folders and one detected file"
    prepare "$work/program" "$work/small"
    run cpu "$work/program" "$passes"
    ;;
  root)
    echo "== $passes passes over /"
    prepare "$work/program" /
    "$scanner" --program-folder "$work/program" / > /dev/null 2>&1 || true # warms the cache
    start=$(date +%s.%N)
    for _ in 1 2 3; do
      "$scanner" --program-folder "$work/program" / > /dev/null 2>&1 || true
    done
    scan=$(echo "($(date +%s.%N) - $start) / 3" | bc -l)
    printf 'brindle-scan /: %.3f s (mean of three)\n' "$scan"
    run cpu "$work/program" "$passes" | tee "$work/root.txt"
    first=$(awk '/^first pass:/ {print $3}' "$work/root.txt")
    printf "the agent's first pass over / takes %.2f x the time of brindle-scan /\n" \
      "$(echo "$first / $scan" | bc -l)"
    ;;
  memory)
    echo "== $day passes over the small location, each as soon as the last one ended"
    prepare "$work/program" "$work/small"
    run memory "$work/program" "$day"
    ;;
  *)
    echo "unknown: $item (small, root or memory)" >&2
    exit 2
    ;;
  esac
done
