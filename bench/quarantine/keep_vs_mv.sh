#!/usr/bin/env bash
# Quarantining 1,000 files of 1 MB against its peers, in one run: on the
# quarantine's own file system against `mv` of the same files, and (as root,
# on a tmpfs of a private mount namespace) from another file system against
# `cp` + `sync` + `rm` (and, for reference, the same against `cp` + `sync` +
# `rm` on the same file system). Prints each ratio; the files are made afresh, with
# the same bytes, before every run.
#   keep_vs_mv.sh BENCH_KEEP_FILES [COUNT]
set -euo pipefail
keep="$1"
count="${2:-1000}"
work="$(mktemp -d "${BRINDLE_BENCH_DIR:-/var/tmp}/brindle-bench-quarantine-XXXXXX")"
trap 'rm -rf "$work"' EXIT
head -c 1048576 /dev/urandom > "$work/sample"

make_files() {
  rm -rf "$1"
  mkdir -p "$1"
  for ((i = 0; i < count; i++)); do cp "$work/sample" "$1/file$i.exe"; done
  sync
}

seconds() { # COMMAND...: the seconds it took
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

make_files "$work/files"
mkdir -p "$work/moved"
mv_time=$(seconds mv -t "$work/moved" "$work/files/"*)
make_files "$work/files"
keep_time=$(seconds "$keep" "$work/quarantine" "$work/files")
printf 'same file system: %d files of 1 MB: mv %.3f s, quarantine %.3f s, ratio %.2f (target at most 1.5)\n' \
  "$count" "$mv_time" "$keep_time" "$(awk -v a="$keep_time" -v b="$mv_time" 'BEGIN { print a / b }')"
# What any keeping that rewrites the bytes costs at least: a copy of them on
# the same file system, flushed, and the originals removed.
make_files "$work/files2"
copy_same() { mkdir -p "$work/copied-same"; cp -r "$work/files2/." "$work/copied-same/"; sync; rm -rf "$work/files2"; }
copy_time=$(seconds copy_same)
printf 'same file system: %d files of 1 MB: cp + sync + rm %.3f s, quarantine %.3f s, ratio %.2f (for reference)\n' \
  "$count" "$copy_time" "$keep_time" "$(awk -v a="$keep_time" -v b="$copy_time" 'BEGIN { print a / b }')"
rm -rf "$work/copied-same" "$work/moved" "$work/quarantine"

if [ "$(id -u)" -ne 0 ] || ! command -v unshare > /dev/null; then
  echo "another file system: skipped (a tmpfs of a private mount namespace needs root)"
  exit 0
fi
export keep count work
unshare -m bash -euo pipefail -c '
  mount --make-rprivate /
  mkdir -p "$work/stick"
  mount -t tmpfs -o size=$((count + 64))m tmpfs "$work/stick"
  make() { mkdir -p "$1"; for ((i = 0; i < count; i++)); do cp "$work/sample" "$1/file$i.exe"; done; sync; }
  took() { local s e; s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N); awk -v a="$s" -v b="$e" "BEGIN { print b - a }"; }
  make "$work/stick/a"
  peer() { mkdir -p "$work/copied"; cp -r "$work/stick/a/." "$work/copied/"; sync; rm -rf "$work/stick/a"; }
  peer_time=$(took peer)
  make "$work/stick/b"
  keep_time=$(took "$keep" "$work/quarantine2" "$work/stick/b")
  printf "another file system: %d files of 1 MB: cp + sync + rm %.3f s, quarantine %.3f s, ratio %.2f (target at most 1.5)\n" \
    "$count" "$peer_time" "$keep_time" "$(awk -v a="$keep_time" -v b="$peer_time" "BEGIN { print a / b }")"
'
