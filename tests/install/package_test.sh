#!/usr/bin/env bash
# The Debian package as cpack makes it from the build: it holds the bash
# completions of the four tools where bash-completion looks for them,
# recommends bash-completion, and the completions it holds work.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
if ! command -v dpkg-deb > /dev/null; then
  # In CI scripts/install-deps.sh has installed it: missing, it fails the test.
  [ "${CI:-}" = true ] && { echo "failed: dpkg-deb is missing in CI"; exit 1; }
  echo "skipped: dpkg-deb is not installed"; exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/package/brindle_*.deb)"
dpkg-deb -c "$deb" > "$work/contents"
for tool in brindle brindle-scan brindle-defs brindle-quarantine brindle-chatd; do
  grep -q " \./usr/share/bash-completion/completions/$tool\$" "$work/contents" ||
    { echo "the package holds no completion for $tool"; exit 1; }
done
dpkg-deb --field "$deb" Recommends | grep -q 'bash-completion' ||
  { echo "the package does not recommend bash-completion"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
bash "$source/tests/install/completions_test.sh" "$work/root/usr/share/bash-completion/completions"
echo "the package holds the five completions"
