#!/usr/bin/env bash
# Installs what Brindle needs to build, run and test on Debian 12.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  mdbtools mdbtools-dev libglib2.0-dev
  libsdl2-mixer-dev
  xvfb xauth x11-apps xdotool imagemagick dbus dbus-x11 at-spi2-core python3-pyatspi python3-gi python3-xlib
  # the end-to-end tests and the screenshots run under window managers, as users do
  openbox xfwm4 x11-utils
  fonts-liberation fonts-liberation2 fontconfig
  hyperfine time sox
  # scripts/stress-tests.sh runs the tests beside a full CPU load
  stress
  # the removal's end-to-end test makes and mounts a small disk image
  e2fsprogs mount
  # the tests of stops and exits over a file system that hangs serve one with FUSE
  python3-fusepy fuse3
  # the scan benchmark compares with fd; the Firewall's with ss, in a network
  # namespace whose loopback ip brings up
  fd-find iproute2
  # the registry scanner's tests make a real Wine prefix with wineboot
  wine wine64
  lame
  # the Debian package: cpack's dependency scan, and the checks of its files
  dpkg-dev file lintian desktop-file-utils
  # the Firewall starts its helper through pkexec when it may not end connections itself
  pkexec
  # signed definition updates: libsodium verifies, the tests sign with the real minisign
  libsodium-dev minisign
  # detection by content: OpenSSL's libcrypto hashes the files (the package's libssl3
  # dependency comes from dpkg-shlibdeps); the tests check against coreutils' sha256sum
  libssl-dev coreutils
  # the scanner's input tests: clamscan reads the same hash lists, and a FUSE
  # file system served with fusepy gives a file that keeps changing
  clamav python3-fusepy fuse3
  # inside archives and rules: libarchive opens the archives, libyara matches the
  # rules; the tests compare with yara and clamscan on Debian's ClamAV test files
  libarchive-dev libyara-dev yara clamav-testfiles
  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)
# Node.js runs the mdb-reader check of the definition database tests; a
# Node.js from elsewhere (it bundles npm) is kept as it is.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
