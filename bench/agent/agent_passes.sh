#!/usr/bin/env bash
# CPU of 60 Active Agent passes over a generated tree of 200,000 files with a
# few files changed before each, against 60 full walks, in one run:
#   bench/agent/agent_passes.sh BENCH_AGENT_PASSES [FILES] [PASSES] [PAUSE_MS]
set -euo pipefail
program=$(realpath "$1")
files=${2:-200000}
passes=${3:-60}
pause=${4:-1000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/.brindle-agent-passes-XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$here/../scan/generate_tree.py" "$work/tree" "$((files / 10))" "$files"
"$program" "$work/tree" "$passes" "$pause"
