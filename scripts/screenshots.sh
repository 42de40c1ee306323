#!/usr/bin/env bash
# Takes screenshots of the main window's pages under Xvfb and a window
# manager, driving the real program through its accessibility tree as a user
# would; then opens every secondary window and keeps a picture of each, its
# decorations included, to be looked at (tests/e2e/every_window.sh).
#   scripts/screenshots.sh [PROGRAM_DIR] [OUT_DIR] [WINDOWS_DIR]
# PROGRAM_DIR defaults to build/program, OUT_DIR to docs/screenshots,
# WINDOWS_DIR (outside the repository) to /tmp/brindle-windows-WM. The window
# manager is BRINDLE_E2E_WM: openbox unless set, xfwm4, or none for a bare
# X server.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
program_dir="$(cd "${1:-$top/build/program}" && pwd)"
out_dir="$(mkdir -p "${2:-$top/docs/screenshots}" && cd "${2:-$top/docs/screenshots}" && pwd)"
shots="${3:-/tmp/brindle-windows-${BRINDLE_E2E_WM:-openbox}}"
mkdir -p "$shots"
drive="$top/tests/e2e/read_main_page.py"
close_box="$top/tests/e2e/close_box.py"
here="$top/tests/e2e"
work="$(mktemp -d /tmp/brindle-shots-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# A copy of the program folder with a known state: a small scan list, so
# that the scan page shows a finished scan of a few files.
cp -r "$program_dir"/. "$work/program/"
# A copy running from the source folder must not make this one look already running.
rm -f "$work/program/brindle.lock"
mkdir -p "$work/tree/downloads"
touch "$work/tree/downloads/MSBLAST.EXE" "$work/tree/downloads/teekids.exe" "$work/tree/notes.txt"
# The EICAR test file under an innocent name: a detection by content.
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' \
  > "$work/tree/downloads/holiday-notes.txt"
printf '%s\r\n' "$work/tree" > "$work/program/scanlist.txt"
printf '08:15:00\r\n' > "$work/program/timestamp.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
export work drive close_box out_dir here shots E2E_SESSION="$here/e2e_session.sh"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
app="Brindle Antivirus and Antispyware"
# shellcheck source=../tests/e2e/e2e_session.sh
source "$E2E_SESSION"
# shellcheck source=../tests/e2e/every_window.sh
source "$here/every_window.sh"
e2e_start_a11y_bus
"$work/program/brindle" > "$work/program.log" 2>&1 &
program=$!
/usr/bin/python3 "$drive" "$app" dump > /dev/null
# Shoots the newest window whose title starts with the given text.
shoot_window() {
  local title="$1" file="$2" id=""
  for _ in $(seq 1 30); do
    id="$(xdotool search --onlyvisible --name "^$title" | head -n 1 || true)"
    [ -n "$id" ] && break
    sleep 0.3
  done
  [ -n "$id" ] || { echo "no window titled '$title'" >&2; return 1; }
  sleep 1
  import -window "$id" "$out_dir/$file.png"
}
main_title='Brindle Antivirus and Spyware Scanner'
press() { /usr/bin/python3 "$drive" "$app" press "$1"; }
# Opens a secondary window from the main window, shoots it and closes it
# again, so that the next shot is not covered by it.
shoot_secondary() {
  press "$1"
  shoot_window "$2" "$3"
  /usr/bin/python3 "$close_box" "$2"
  sleep 0.5
}
shoot_window "$main_title" main-page
press "Scan Setup"; shoot_window "$main_title" scan-setup-page
press "Firewall"; shoot_window "$main_title" firewall-page
press "Start Scan"; sleep 3
/usr/bin/python3 "$drive" "$app" click-cell "teekids.exe"; shoot_window "$main_title" scan-page
/usr/bin/python3 "$drive" "$app" click-cell "holiday-notes.txt"
shoot_window "$main_title" scan-page-content
shoot_secondary "Scheduled Scanning" "Schedule A Scan" schedule-window
shoot_secondary "Active Agent" " Active Agent  Realtime Protection Console" active-agent-window
shoot_secondary "Registry Scanner" "Brindle Antivirus and Antispyware  - Registry Scanner" registry-window
shoot_secondary "Get Updates" "Brindle Antivirus and Antispyware - Updater" updater-window
shoot_secondary "Live Help" "Brindle  Live Help" live-help-window
shoot_secondary "Help / Options" "Help /Options  Menu" help-menu-window
shoot_secondary "Scan History" "Brindle Antivirus and Antispyware - History of Scans" history-window
drive press "Main / Home"
visit_every_window
kill "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"
# As root, the Firewall page again with IPv4 and IPv6 connections listed and
# ended, in a network namespace of its own (elsewhere it skips, and the page
# as the session above left it stays).
bash "$top/tests/e2e/firewall_e2e.sh" "$program_dir" "$out_dir/firewall-page.png" ||
  [ $? -eq 77 ]
echo "screenshots in $out_dir; every window, as the window manager shows it, in $shots"
