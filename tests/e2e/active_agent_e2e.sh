#!/usr/bin/env bash
# End-to-end: the Active Agent in the real program under Xvfb. Switched on in
# its console through the accessibility tree, it reports a file placed in the
# default location within a few passes, and the desktop shows one notice of
# it (a notification server of the test's own on the session's bus, the calls
# seen by dbus-monitor); switched off, "realtime.txt" holds OFF.
set -euo pipefail
program_dir="$1"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin agent-e2e

e2e_copy_program "$program_dir" "$work/program"
mkdir -p "$work/watched/downloads"
printf '"%s"\r\n' "$work/watched" > "$work/program/Scanlocation.txt"
printf '"OFF"\r\n' > "$work/program/realtime.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"


cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" \
  > "$work/monitor.log" 2>&1 &
monitor=$!
/usr/bin/python3 "$here/notification_server.py" "$work/notices.jsonl" &
server=$!
server_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
    grep -q 'boolean true'
}
e2e_within 30 server_up
e2e_start_program "$work/program"
drive dump > /dev/null
drive press "Active Agent"
drive press "Turn Realtime Protection ON"
# Passes that find nothing show no notice.
drive wait "Number of Detected Files Found: 0" 30
# A known bad name arrives while the agent watches.
touch "$work/watched/downloads/MSBLAST.EXE"
drive wait "Number of Detected Files Found: 1" 30
noticed() { grep -q 'MSBLAST.EXE' "$work/notices.jsonl" 2>/dev/null; }
e2e_within 30 noticed
drive press "Turn Realtime Protection OFF"
# An accessible press clicks the button a moment later (an animated click), so
# the window closes only once the switch has stored its state.
stored_off() { [ "$(tr -d '\r' < "$work/program/realtime.txt")" = '"OFF"' ]; }
e2e_within 30 stored_off
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
e2e_within 30 e2e_gone "$program" || true
kill "$program" 2>/dev/null || true
kill "$server" "$monitor" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

stored="$(tr -d '\r' < "$work/program/realtime.txt")"
if [ "$stored" != '"OFF"' ]; then
  echo "realtime.txt holds $stored after the agent was switched off"; exit 1
fi
# One notice, though the agent found the file again at every later pass.
if [ "$(wc -l < "$work/notices.jsonl")" != 1 ]; then
  echo "the desktop was sent other than one notice:"; cat "$work/notices.jsonl"; exit 1
fi
expected="The Active Agent found $work/watched/downloads/MSBLAST.EXE."
/usr/bin/python3 - "$work/notices.jsonl" "$expected" <<'CHECK'
import json, sys
notice = json.loads(open(sys.argv[1], encoding="utf-8").readline())
assert notice["summary"] == "Brindle found 1 problem", notice
assert notice["body"] == sys.argv[2], notice
assert notice["actions"] == ["default", "Show Scan Results"], notice
CHECK
grep -q "string \"$expected\"" "$work/monitor.log" ||
  { echo "dbus-monitor saw no Notify naming the file:"; cat "$work/monitor.log"; exit 1; }
echo "the agent reported the file, the desktop showed one notice of it, and the agent was switched off"
