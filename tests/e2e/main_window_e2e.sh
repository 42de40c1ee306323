#!/usr/bin/env bash
# End-to-end: starts the real program from a prepared program folder under
# Xvfb with the accessibility bus, reads the Main page's information lines
# through AT-SPI, closes the program by its close box and checks the files
# its closing sequence wrote.
set -euo pipefail
program_dir="$1"   # the built program folder (executable + default installation)

# Without an X server or the accessibility tools there is nothing to drive: skip.
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin e2e

e2e_copy_program "$program_dir" "$work"
# A prepared installation: a known last scan time, a temporary sound choice
# and a running automatic-update countdown.
printf '08:15:00\r\n' > "$work/timestamp.txt"
printf '"ONTemp"\r\n' > "$work/audio.txt"
printf '"ON"\r\n' > "$work/Autodatestatus.txt"
printf '"900"\r\n' > "$work/Autodatetime.txt"
printf '"OFF"\r\n' > "$work/realtime.txt"


cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
e2e_start_program "$work"
/usr/bin/python3 "$here/read_main_page.py" "Brindle Antivirus and Antispyware" dump > "$work/lines.txt"
# The close box: WM_DELETE_WINDOW, as a window manager sends it.
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
e2e_within 30 e2e_gone "$program" || true
if kill -0 "$program" 2>/dev/null; then
  echo "the program did not end after its close box"; kill "$program"; exit 1
fi
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

fail=0
expect_line() {
  if ! grep -qxF -- "$1" "$work/lines.txt"; then echo "missing on the Main page: $1"; fail=1; fi
}
grep -q $'^label\tProtecting you against: [0-9]* Viruses / Spyware Problems.$' "$work/lines.txt" || { echo "no protection figure"; fail=1; }
grep -q $'^label\tDate of Antivirus / Antispyware Deinfitions: .' "$work/lines.txt" || { echo "no database date"; fail=1; }
expect_line "label	08:15:00"
expect_line "label	Firewall status: OFF"
expect_line "push button	Firewall  is currently deactivated, click here to activate it."
expect_line "push button	Auto Scan Is Currently OFF: Click here to change scan auto scan settings."
expect_line "push button	Start Scan"

check_file() {
  if [ "$(od -An -c "$work/$1" | tr -s ' ')" != "$(printf '%s' "$2" | od -An -c | tr -s ' ')" ]; then
    echo "$1 holds: $(od -An -c "$work/$1")"; fail=1
  fi
}
check_file audio.txt $'"OFFPerm"\r\n'
check_file Autodatestatus.txt $'"ON"\r\n'
grep -q '^"[0-9]*"' "$work/Autodatetime.txt" || { echo "Autodatetime.txt not written"; fail=1; }
# The schedule window, loaded hidden at start-up, stores its (empty) state as it unloads.
check_file AutoScanStatus.txt $'""\r\n'

if [ "$fail" -ne 0 ]; then
  echo "--- lines read through AT-SPI:"; cat "$work/lines.txt"; echo "--- program output:"; cat "$work/program.log"
  exit 1
fi
echo "end-to-end: Main page read through AT-SPI, close box ran the closing sequence"
