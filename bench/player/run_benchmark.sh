#!/usr/bin/env bash
# Opening a song must not hold the window: the time to open and start a
# 50 MB MP3 is compared with that of a 1 MB one, in one hyperfine run.
#   run_benchmark.sh BENCH_OPEN_SONG WORK_DIR
set -euo pipefail
bench=$1 work=$2
mkdir -p "$work"
export SDL_AUDIODRIVER=dummy

small="$work/small.mp3" big="$work/big.mp3"
if [ ! -f "$big" ]; then
  sox -n -r 44100 -c 2 "$work/minute.wav" synth 60 sine 440 vol 0.5
  # No Xing header: a stream of copies must not claim the length of one.
  lame --quiet -t -b 128 "$work/minute.wav" "$small"   # about 1 MB
  rm -f "$big"
  for _ in $(seq 1 53); do cat "$small" >> "$big"; done   # about 50 MB
fi
ls -l "$small" "$big"
"$bench" "$small" && "$bench" "$big"

hyperfine --warmup 3 --min-runs 20 --export-json "$work/open_song.json" \
  -n "open 1 MB song" "'$bench' '$small'" \
  -n "open 50 MB song" "'$bench' '$big'"
