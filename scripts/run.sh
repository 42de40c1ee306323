#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brindle from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The program and its tools only (the test suite is built by scripts/test.sh),
# optimised and without debug information, several files to a compiler run:
# the quickest first build.
echo "Building Brindle in ${BRINDLE_BUILD_DIR:-build}/: the first build takes a few minutes, later ones only what changed."
bash scripts/build.sh -DBRINDLE_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
# On a machine without a sound card ALSA writes a dozen "ALSA lib ..." lines
# to standard error while the sound library looks for one; the program then
# plays silently. Only those lines are dropped: everything else the program
# writes there still reaches the terminal, and its exit status is kept.
set +e
program="${BRINDLE_BUILD_DIR:-build}/program/brindle"
{ "$program" "$@" 2>&1 1>&3 3>&- | grep --line-buffered -v '^ALSA lib ' >&2; } 3>&1
exit "${PIPESTATUS[0]}"
