#!/usr/bin/env bash
# End-to-end: the real program under Xvfb, driven through AT-SPI, scans a
# prepared tree, ticks the detection, deletes every instance of it on every
# disk, and leaves the protected instance and the other files alone.
set -euo pipefail
program_dir="$1"  # the built program folder
defs_tool="$2"    # brindle-defs, to make a definition database with a unique name

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/../e2e/e2e_session.sh"
e2e_begin removal-e2e

# The program folder and the tree lie side by side: nothing below the program
# folder is ever offered for deletion.
program="$work/program"
tree="$work/tree"
mkdir -p "$program" "$tree/a" "$tree/b/deeper" "$tree/Windows" "$tree/c"
cp -r "$program_dir"/. "$program/"
# A copy running from the source folder must not make this one look already running.
rm -f "$program/brindle.lock"
# A name found nowhere else on the machine, so the search of every disk
# deletes only what this test made.
name="brindle-e2e-$(basename "$work" | tr -dc 'A-Za-z0-9').exe"
printf 'VirusList,NameOfItem,TypeofFile,Severity,Description\r\n%s,E2E,Test,Low,Made by the test\r\n' "$name" \
  > "$work/defs.csv"
rm -f "$program/DatabaseMain12.mdb"
"$defs_tool" create "$program/DatabaseMain12.mdb" --password-file "$program/DatabasePassword.txt" \
  --table Table1 --csv "$work/defs.csv"
touch "$tree/a/$name" "$tree/b/deeper/${name^^}" "$tree/Windows/$name" "$tree/c/clean.exe"
printf '%s\r\n' "$tree" > "$program/scanlist.txt"
printf '"OFF"\r\n' > "$program/realtime.txt"


cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
"$program/brindle" > "$work/program.log" 2>&1 &
brindle=$!
status=0
/usr/bin/python3 "$here/removal_e2e.py" "Brindle Antivirus and Antispyware" "$name" || status=$?
/usr/bin/python3 "$here/../e2e/close_box.py" 'Brindle Antivirus and Spyware Scanner' || true
e2e_within 30 e2e_gone "$brindle" || true
kill "$brindle" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
exit "$status"
SESSION
chmod +x "$work/session.sh"
export work here program name BRINDLE_SCREENSHOTS="${BRINDLE_SCREENSHOTS:-}"
fail=0
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh" || fail=1

[ ! -e "$tree/a/$name" ] || { echo "not deleted: a/$name"; fail=1; }
[ ! -e "$tree/b/deeper/${name^^}" ] || { echo "not deleted: b/deeper/${name^^}"; fail=1; }
[ -e "$tree/Windows/$name" ] || { echo "deleted though protected: Windows/$name"; fail=1; }
[ -e "$tree/c/clean.exe" ] || { echo "deleted though not detected: c/clean.exe"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "--- program output:"; cat "$work/program.log"; exit 1
fi
echo "end-to-end: scanned, ticked, deleted every instance; the protected one and the clean file stay"
