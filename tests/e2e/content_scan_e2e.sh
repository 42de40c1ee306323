#!/usr/bin/env bash
# End-to-end: detection by content in the real program under Xvfb. The scan
# list holds a folder with the EICAR test file under an innocent name, a file
# of the same size and other content, and a known bad name; "Start Scan",
# pressed through the accessibility tree, reports the EICAR file by the name
# the shipped signatures/eicar.hsb gives it, beside the name detection, and
# nothing of the other file.
set -euo pipefail
program_dir="$1"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin content-e2e

e2e_copy_program "$program_dir" "$work/program"
mkdir -p "$work/tree/downloads"
printf '%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' \
  > "$work/tree/downloads/holiday-notes.txt"
head -c 68 /dev/zero | tr '\0' 'x' > "$work/tree/downloads/same-size.txt"
touch "$work/tree/MSBLAST.EXE"
printf '%s\r\n' "$work/tree" > "$work/program/scanlist.txt"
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
drive press "Start Scan"
drive wait "Number of Detected Files Found: 2" 60
drive cells "holiday-notes.txt" 30 > "$work/cells.txt"
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
e2e_within 30 e2e_gone "$program" || true
kill "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

# The report's cells, row by row: the content row carries the list's name for
# the file, its type and severity, and a description naming the list and hash.
/usr/bin/python3 - "$work/cells.txt" <<'CHECK'
import hashlib, sys
cells = open(sys.argv[1], encoding="utf-8").read().split("\n")
eicar = b"X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"
digest = hashlib.sha256(eicar).hexdigest()
row = cells.index("holiday-notes.txt")
assert cells[row + 1:row + 4] == ["EICAR-Test-File", "Content match", "High"], cells
description = cells[row + 4]
assert "eicar.hsb" in description and digest in description.lower(), description
assert "MSBLAST.EXE" in cells, cells
assert not any("same-size" in cell for cell in cells), cells
CHECK
echo "the scan reported the EICAR file by content under its innocent name, and not the file of the same size"
