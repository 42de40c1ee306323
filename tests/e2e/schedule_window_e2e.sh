#!/usr/bin/env bash
# End-to-end: the schedule window in the real program under Xvfb, driven
# through the accessibility tree. "Deactivate Auto Scan", then the window is
# closed and opened again: it is made afresh from the files its closing wrote
# and shows "Timer is OFF" with the text of a schedule switched off.
set -euo pipefail
program_dir="$1"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin schedule-e2e

e2e_copy_program "$program_dir" "$work/program"
# An hourly schedule with twenty minutes to go.
printf '"hour"\r\n' > "$work/program/AutoScanType.txt"
printf '"1200"\r\n' > "$work/program/AutoScanTime.txt"
printf '"ON"\r\n' > "$work/program/AutoScanStatus.txt"
printf '"OFF"\r\n' > "$work/program/realtime.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
e2e_start_program "$work/program"
drive dump > /dev/null
drive press "Scheduled Scanning"
drive wait "Scheduled Scanning Is Currently Enabled." 30
drive press "Deactivate Auto Scan"
drive wait "Timer Is Currently OFF" 30
drive press "Exit Schedule A Scan"
# Closed: the window and its texts leave the accessibility tree.
window_gone() { ! drive dump | grep -q "Timer Is Currently OFF"; }
e2e_within 30 window_gone
drive press "Scheduled Scanning"
drive wait "Scheduled Scanning Is Currently Disabled. You Can Activate It By Clicking When You Want The Program To Scan." 30
drive dump > "$work/lines.txt"
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
e2e_within 30 e2e_gone "$program" || kill "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

fail=0
grep -qxF $'label\tTimer is OFF' "$work/lines.txt" || { echo "the reopened window does not show Timer is OFF"; fail=1; }
if grep -qF "Timer Is Currently OFF" "$work/lines.txt"; then
  echo "the reopened window still shows the deactivation's countdown"; fail=1
fi
if grep -qF "Automatic Scanning Is Currently Disabled" "$work/lines.txt"; then
  echo "the reopened window still shows the deactivation's text"; fail=1
fi
check_file() {
  if [ "$(od -An -c "$work/program/$1" | tr -s ' ')" != "$(printf '%s' "$2" | od -An -c | tr -s ' ')" ]; then
    echo "$1 holds: $(od -An -c "$work/program/$1")"; fail=1
  fi
}
# The reopened window's state, stored again as the program closed it.
check_file AutoScanStatus.txt $'"OFF"\r\n'
check_file AutoScanTime.txt $'"Timer is OFF"\r\n'
check_file AutoScanType.txt $'""\r\n'
if [ "$fail" -ne 0 ]; then
  echo "--- lines read through AT-SPI:"; cat "$work/lines.txt"; echo "--- program output:"; cat "$work/program.log"
  exit 1
fi
echo "end-to-end: the schedule window was made afresh after Deactivate Auto Scan and a close"
