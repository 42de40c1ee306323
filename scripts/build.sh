#!/usr/bin/env bash
# Configures and builds Brindle into ./build (or $BRINDLE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BRINDLE_BUILD_DIR:-build}"
# ccache keys on paths relative to the checkout, so a clone in another folder
# reuses what an earlier build compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j "${BRINDLE_JOBS:-$(nproc)}"
