#!/usr/bin/env bash
# Runs a built test suite several times in a row while `stress` keeps every
# core busy, the way a loaded CI machine runs it, and prints one summary line
# per run. A test that waits for a fixed time instead of its event fails here.
#
#   scripts/stress-tests.sh [-n RUNS] [-s] [-d BUILD_DIR] [-j JOBS] [-- CTEST_ARGS...]
#
#   -n RUNS       how many runs (default 5)
#   -s            the sanitized step of scripts/test.sh: the tests of
#                 sanitized_tests.txt in build-asan, in its environment
#   -d BUILD_DIR  the build folder (default build-test, or build-asan with -s)
#   -j JOBS       tests at a time (default: the number of cores)
#   CTEST_ARGS    passed to ctest as they are (for example -R 'tst_chat')
#
# The build folder must be built already (scripts/test.sh builds both). The
# exit status is 0 when every run passed. Each run's log is kept in
# BUILD_DIR/stress-runs/run-N.log.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
sanitized=0
build_dir=""
jobs="$(nproc)"
while getopts "n:sd:j:" option; do
  case "$option" in
    n) runs="$OPTARG" ;;
    s) sanitized=1 ;;
    d) build_dir="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" != "--" ] || shift

command -v stress >/dev/null 2>&1 || { echo "stress is missing: scripts/install-deps.sh installs it"; exit 2; }
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
selection=()
if [ "$sanitized" = 1 ]; then
  build_dir="${build_dir:-build-asan}"
  # shellcheck source=sanitized-env.sh
  source scripts/sanitized-env.sh
  selection=(-R "^($(paste -sd'|' "$build_dir/sanitized_tests.txt"))\$")
else
  build_dir="${build_dir:-build-test}"
fi
[ -f "$build_dir/CTestTestfile.cmake" ] || { echo "$build_dir is not a built test folder"; exit 2; }

# One CPU hog per core, beside the tests' own jobs: the tests get about half
# of the machine.
stress --cpu "$(nproc)" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT

logs="$build_dir/stress-runs"
mkdir -p "$logs"
failed_runs=0
for run in $(seq 1 "$runs"); do
  log="$logs/run-$run.log"
  started=$SECONDS
  status=0
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "${selection[@]}" "$@" > "$log" 2>&1 ||
    status=$?
  summary="$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary")"
  echo "run $run: $summary, $((SECONDS - started)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ "$status" -ne 0 ]; then
    failed_runs=$((failed_runs + 1))
    sed -n '/The following tests FAILED/,$p' "$log"
  fi
done
echo "$failed_runs of $runs runs had a failure (logs in $logs)"
[ "$failed_runs" -eq 0 ]
