#!/usr/bin/env bash
# How often the idle program wakes the processor: the program with the
# Active Agent off and only its main window open, under Xvfb, after its
# start-up, for a while; each thread's wake-ups a second (context switches,
# which a sleeping thread makes once for every time it is woken).
#   bench/agent/idle_wakeups.sh PROGRAM_DIR [SECONDS] [SETTLE_SECONDS]
# Sound goes to SDL's dummy driver, which mixes on a thread as a real device
# does while it is open. The settings are the program folder's own, but for
# "realtime.txt" (OFF) and "audio.txt" (ONPerm, so that the start-up plays
# its cue).
set -euo pipefail
program_dir="$(cd "$1" && pwd)"
seconds="${2:-30}"
settle="${3:-10}"
work="$(mktemp -d /tmp/.brindle-idle-bench-XXXXXX)"
trap 'kill "${program:-0}" 2>/dev/null || true; kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

cp -r "$program_dir"/. "$work/program/"
rm -f "$work/program/brindle.lock"
printf '"OFF"\r\n' > "$work/program/realtime.txt"
printf '"ONPerm"\r\n' > "$work/program/audio.txt"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
DISPLAY="$display" SDL_AUDIODRIVER=dummy "$work/program/brindle" > /dev/null 2>&1 &
program=$!
sleep "$settle"

switches() { # per thread: tid name count
  for task in /proc/"$program"/task/*; do
    name=$(tr ' ' '_' < "$task/comm")
    count=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status")
    echo "${task##*/} $name $count"
  done
}
switches | sort > "$work/before"
sleep "$seconds"
switches | sort > "$work/after"
echo "wake-ups a second of the idle program's threads over $seconds s:"
# Fields: tid, name and count before, name and count after.
join "$work/before" "$work/after" | awk -v s="$seconds" '
  { rate = ($5 - $3) / s; total += rate; printf "  %-20s %7.2f\n", $2, rate }
  END { printf "  %-20s %7.2f\n", "all threads", total }'
