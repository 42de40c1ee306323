# Sourced by the end-to-end scripts: what every one of them needs before it
# starts the real program under Xvfb with the accessibility bus.
#   e2e_begin NAME   skips (exit 77) without the tools, makes "$work" (removed
#                    at exit) and exports the session's environment.

e2e_begin() {
  local tool
  for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
  done
  /usr/bin/python3 -c 'import pyatspi, Xlib' 2>/dev/null ||
    { echo "skipped: pyatspi or python3-xlib missing"; exit 77; }
  work="$(mktemp -d "/tmp/brindle-$1-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  export work
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
  export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
}
