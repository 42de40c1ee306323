#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brindle from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The program and its tools only: the test suite is built by scripts/test.sh.
bash scripts/build.sh -DBRINDLE_BUILD_TESTS=OFF
exec ./build/program/brindle "$@"
