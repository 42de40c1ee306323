#!/usr/bin/env bash
# End-to-end: every secondary window of the real program, opened through the
# accessibility tree under the window manager BRINDLE_E2E_WM (openbox unless
# set; "none" is a bare X server): each one stands wholly on the screen, its
# picture is not of one colour, and its close box closes it.
#   windows_e2e.sh PROGRAM_DIR [SHOTS_DIR]
# With SHOTS_DIR, each window's picture is kept there as NAME.png.
set -euo pipefail
program_dir="$1"
shots="${2:-}"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin windows-e2e
command -v import >/dev/null 2>&1 || e2e_skip "imagemagick is not installed"

e2e_copy_program "$program_dir" "$work/program"
# A scan list of one small tree with two detected names, so that the scan
# page's windows have something to show.
mkdir -p "$work/tree/downloads"
touch "$work/tree/downloads/MSBLAST.EXE" "$work/tree/downloads/teekids.exe"
printf '%s\r\n' "$work/tree" > "$work/program/scanlist.txt"
printf '"OFF"\r\n' > "$work/program/realtime.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"
[ -z "$shots" ] || mkdir -p "$shots"
export shots

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
# shellcheck source=every_window.sh
source "$here/every_window.sh"
e2e_start_a11y_bus
e2e_start_program "$work/program"
drive dump > /dev/null
look_at_window "Brindle Antivirus and Spyware Scanner" main-window
visit_every_window
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
e2e_within 30 e2e_gone "$program" || kill "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

if [ -s "$work/window-problems.txt" ]; then
  echo "--- under ${BRINDLE_E2E_WM:-openbox}:"; cat "$work/window-problems.txt"
  echo "--- program output:"; cat "$work/program.log"
  exit 1
fi
echo "end-to-end: every window on the screen and painted, under ${BRINDLE_E2E_WM:-openbox}"
