#!/usr/bin/env bash
# End-to-end: "Scan with Brindle" from a file manager. The desktop entry's
# action, started with two paths (a file with a known bad name, and a folder
# whose name is not UTF-8 holding the EICAR test file), scans those two and
# nothing else: not the scan list's folder, which holds another EICAR file.
# Then, with the program running, the action started again hands its path to
# the running copy, whose report shows that path's detection alone.
set -euo pipefail
program_dir="$1"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin scan-these-e2e

e2e_copy_program "$program_dir" "$work/program"
eicar='X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*'
mkdir -p "$work/chosen" "$work/chosen/b"$'\xff' "$work/scan-list" "$work/later"
touch "$work/chosen/MSBLAST.EXE"
printf '%s' "$eicar" > "$work/chosen/b"$'\xff'"/holiday-notes.txt"
printf '%s' "$eicar" > "$work/scan-list/in-the-scan-list.txt"
printf '%s' "$eicar" > "$work/later/second-run.txt"
printf '%s\r\n' "$work/scan-list" > "$work/program/scanlist.txt"
printf '"OFF"\r\n' > "$work/program/realtime.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"
export entry="$here/../../packaging/brindle.desktop"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
cd "$work/chosen"
# The file as a name in the file manager's folder, the folder by its full path.
/usr/bin/python3 "$here/desktop_action.py" "$entry" scan "$work/program/brindle" \
  MSBLAST.EXE "$work/chosen/b"$'\xff' > "$work/program.log" 2>&1 &
program=$!
drive wait "Number of Detected Files Found: 2" 60
drive cells "holiday-notes.txt" 30 > "$work/cells-first.txt"

# A second start: it hands the path over and ends; the running copy scans it.
/usr/bin/python3 "$here/desktop_action.py" "$entry" scan "$work/program/brindle" \
  "$work/later" > "$work/second.log" 2>&1
drive cells "second-run.txt" 60 > "$work/cells-second.txt"
drive wait "Number of Detected Files Found: 1" 30
kill -0 "$program"
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
e2e_within 30 e2e_gone "$program" || true
kill "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

grep -q "already running; it scans the paths given" "$work/second.log" || {
  echo "the second start did not hand its path over:"; cat "$work/second.log"; exit 1; }
/usr/bin/python3 - "$work/cells-first.txt" "$work/cells-second.txt" <<'CHECK'
import sys
first = open(sys.argv[1], encoding="utf-8").read().split("\n")
second = open(sys.argv[2], encoding="utf-8").read().split("\n")
assert "MSBLAST.EXE" in first and "holiday-notes.txt" in first, first
assert not any("in-the-scan-list" in cell for cell in first), first
assert "second-run.txt" in second, second
assert not any(name in cell for cell in second
               for name in ("holiday-notes", "MSBLAST", "in-the-scan-list")), second
CHECK
echo "the action scanned the two chosen paths alone, then handed a third to the running copy"
