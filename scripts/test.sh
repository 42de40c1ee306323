#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole
# test suite headless (offscreen Qt, silent audio driver). Then, each in a
# build folder of its own:
#   build-asan  the logic and platform tests again, built with AddressSanitizer
#               and UndefinedBehaviorSanitizer: any report, a leak included,
#               fails the run;
#   build-fuzz  every fuzz_* target built with clang and libFuzzer, each run
#               for BRINDLE_FUZZ_SECONDS (default 20) from its starting inputs.
# BRINDLE_SANITIZERS=0 or BRINDLE_FUZZ_SECONDS=0 leaves a step out (for a
# quick local run; CI runs both).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
if [ -f tests/js/package.json ]; then
  (cd tests/js && npm ci --no-audit --no-fund --loglevel=error)
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
jobs="${BRINDLE_JOBS:-$(nproc)}"

build_dir="${BRINDLE_BUILD_DIR:-build-test}"
# Several files to a compiler run, as scripts/run.sh builds: a quicker build
# from scratch, and two files that give one name to different things fail
# here, not at a user's first run. The sanitized and fuzz builds below compile
# each file alone, so a file that leans on another's includes fails there.
BRINDLE_BUILD_DIR="$build_dir" bash scripts/build.sh -DBRINDLE_WERROR=ON -DBRINDLE_BUILD_TESTS=ON \
  -DCMAKE_UNITY_BUILD=ON
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

if [ "${BRINDLE_SANITIZERS:-1}" != 0 ]; then
  echo "== Sanitized tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
  asan_dir="${BRINDLE_ASAN_DIR:-build-asan}"
  # Unoptimised: the sanitized build compiles in about half the time, and the
  # tests still run well within their limits.
  cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBRINDLE_SANITIZE=ON -DBRINDLE_BUILD_TESTS=ON
  cmake --build "$asan_dir" -j "$jobs" --target brindle_sanitized_tests
  # shellcheck source=sanitized-env.sh
  source scripts/sanitized-env.sh
  selected="$(paste -sd'|' "$asan_dir/sanitized_tests.txt")"
  ctest --test-dir "$asan_dir" --output-on-failure -j "$jobs" -R "^($selected)\$"
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS BRINDLE_TEST_TIME_SCALE QTEST_FUNCTION_TIMEOUT
fi

if [ "${BRINDLE_FUZZ_SECONDS:-20}" != 0 ]; then
  echo "== Fuzz targets (clang, libFuzzer)"
  fuzz_dir="${BRINDLE_FUZZ_DIR:-build-fuzz}"
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRINDLE_FUZZ=ON -DBRINDLE_BUILD_TESTS=ON
  cmake --build "$fuzz_dir" -j "$jobs" --target brindle_fuzzers
  bash scripts/fuzz.sh -d "$fuzz_dir" -t "${BRINDLE_FUZZ_SECONDS:-20}"
fi
