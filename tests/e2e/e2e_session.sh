# Sourced by the end-to-end scripts: what every one of them needs before it
# starts the real program under Xvfb with the accessibility bus.
#   e2e_begin NAME   skips (exit 77) without the tools, makes "$work" (removed
#                    at exit) and exports the session's environment.
#   e2e_within SECONDS COMMAND...
#                    runs COMMAND until it succeeds; fails once SECONDS,
#                    scaled by BRINDLE_TEST_TIME_SCALE, have passed.
#   e2e_gone PID     succeeds when the process has ended.
#   e2e_wait_for_a11y_bus
#                    waits until the accessibility bus launcher owns its name;
#                    fails the test if it never does.
#   e2e_machine_skip REASON
#                    skips (exit 77), in CI too: for what the machine cannot do.
#   e2e_copy_program FROM TO
#                    copies the built program folder FROM into TO.
# Inside the session:
#   e2e_start_a11y_bus
#                    starts the window manager (e2e_start_window_manager),
#                    then the accessibility bus launcher (its pid in
#                    $launcher) and waits until it owns its name.
#   e2e_start_window_manager
#                    starts BRINDLE_E2E_WM (openbox unless set; "xfwm4", or
#                    "none" for a bare X server), its pid in $window_manager,
#                    and waits until it manages the screen: every user has one,
#                    and it places, decorates and sizes the windows.
#   e2e_start_program FOLDER
#                    starts FOLDER/brindle, its output in "$work/program.log"
#                    (its pid in $program).
#   drive COMMAND... read_main_page.py's COMMAND on the program's windows.
# The session scripts that run under Xvfb source this file again (its path is
# exported as E2E_SESSION) for e2e_within.
# In CI (CI=true) scripts/install-deps.sh has installed the tools, so a missing
# one fails the test instead of skipping it.

e2e_skip() {
  if [ "${CI:-}" = true ]; then
    echo "failed: $1 (missing in CI, where scripts/install-deps.sh installs it)"
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}

# A fact of the machine (no root, no loop devices) rather than a missing tool:
# a skip everywhere, CI included, with its reason.
e2e_machine_skip() {
  echo "skipped: $1"
  exit 77
}

e2e_within() {
  local seconds="$1" scale="${BRINDLE_TEST_TIME_SCALE:-1}"
  shift
  [[ "$scale" =~ ^[1-9][0-9]*$ ]] || scale=1
  local deadline=$((SECONDS + seconds * scale))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# A program started before the launcher owns org.a11y.Bus can miss the
# accessibility bus and never appear in the tree (seen under load), so the
# sessions start the program only once the name has an owner.
e2e_a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}

e2e_wait_for_a11y_bus() {
  e2e_within 30 e2e_a11y_bus_up || { echo "the accessibility bus did not come up"; exit 1; }
}

e2e_copy_program() {
  mkdir -p "$2"
  cp -r "$1"/. "$2/"
  # A copy running from the source folder must not make this one look already running.
  rm -f "$2/brindle.lock"
}

# A window manager that runs sets _NET_SUPPORTING_WM_CHECK on the root window.
e2e_window_manager_up() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

e2e_start_window_manager() {
  window_manager=""
  case "${BRINDLE_E2E_WM:-openbox}" in
    none) return 0 ;;
    openbox) openbox --sm-disable > "$work/window-manager.log" 2>&1 & ;;
    xfwm4) xfwm4 --compositor=off --sm-client-disable > "$work/window-manager.log" 2>&1 & ;;
    *) echo "unknown BRINDLE_E2E_WM: $BRINDLE_E2E_WM"; exit 1 ;;
  esac
  window_manager=$!
  e2e_within 30 e2e_window_manager_up || {
    echo "the window manager ${BRINDLE_E2E_WM:-openbox} did not come up"
    cat "$work/window-manager.log"
    exit 1
  }
}

e2e_start_a11y_bus() {
  e2e_start_window_manager
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  e2e_wait_for_a11y_bus
}

e2e_start_program() {
  "$1/brindle" > "$work/program.log" 2>&1 &
  program=$!
}

drive() {
  /usr/bin/python3 "$here/read_main_page.py" "Brindle Antivirus and Antispyware" "$@"
}

e2e_gone() {
  ! kill -0 "$1" 2>/dev/null
}

e2e_begin() {
  local tool
  local window_manager="${BRINDLE_E2E_WM:-openbox}"
  [ "$window_manager" = none ] && window_manager=""
  for tool in xvfb-run dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher xprop \
    $window_manager; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
  done
  /usr/bin/python3 -c 'import pyatspi, Xlib' 2>/dev/null || e2e_skip "pyatspi or python3-xlib missing"
  work="$(mktemp -d "/tmp/brindle-$1-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  export work E2E_SESSION="${BASH_SOURCE[0]}"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
  export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
}
