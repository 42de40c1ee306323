#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole
# test suite headless (offscreen Qt, silent audio driver).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
if [ -f tests/js/package.json ]; then
  (cd tests/js && npm ci --no-audit --no-fund --loglevel=error)
fi
BRINDLE_BUILD_DIR="${BRINDLE_BUILD_DIR:-build-test}" bash scripts/build.sh -DBRINDLE_WERROR=ON -DBRINDLE_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "${BRINDLE_BUILD_DIR:-build-test}" --output-on-failure -j "$(nproc)"
