#!/usr/bin/env bash
# CPU time of the idle program with the Active Agent on, over one location,
# for a fixed time: what the agent costs a machine while nobody uses it.
#   bench/agent/agent_cpu.sh PROGRAM_DIR [LOCATION|--tree FILES] [SECONDS]
# With --tree N a tree of N files in N/10 folders is generated and watched.
set -euo pipefail
program_dir="$(cd "$1" && pwd)"
target="${2:---tree}"
seconds="${4:-${3:-60}}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/brindle-agent-bench-XXXXXX)"
trap 'kill "${program:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

if [ "$target" = "--tree" ]; then
  files="${3:-20000}"
  seconds="${4:-60}"
  location="$work/tree"
  python3 "$here/../scan/generate_tree.py" "$location" "$((files / 10))" "$files" >/dev/null
else
  location="$target"
fi

cp -r "$program_dir"/. "$work/program/"
# A copy running from the source folder must not make this one look already running.
rm -f "$work/program/brindle.lock"
printf '"ON"\r\n' > "$work/program/realtime.txt"
printf '"%s"\r\n' "$location" > "$work/program/Scanlocation.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"
printf '"OFF"\r\n' > "$work/program/ScanTime.txt"

QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "$work/program/brindle" >/dev/null 2>&1 &
program=$!
sleep "$seconds"
ticks_per_second="$(getconf CLK_TCK)"
read -r utime stime < <(awk '{print $14, $15}' "/proc/$program/stat")
cpu_seconds="$(echo "scale=2; ($utime + $stime) / $ticks_per_second" | bc)"
share="$(echo "scale=1; 100 * ($utime + $stime) / $ticks_per_second / $seconds" | bc)"
echo "Active Agent over $location for ${seconds} s: ${cpu_seconds} s of CPU (${share}% of one core)"
