#!/usr/bin/env bash
# End-to-end: the tray icon over the StatusNotifierItem protocol. On the
# session's private bus the test is the desktop's watcher; Qt registers the
# program's item with it and exports its menu (com.canonical.dbusmenu). The
# tool tip shows the protection; "Open Brindle" raises the minimised window;
# "Start Scan" scans the scan list; "Active Agent" switches the agent on;
# "Exit Program" ends the program, the agent's state stored.
set -euo pipefail
program_dir="$1"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin tray-e2e

e2e_copy_program "$program_dir" "$work/program"
mkdir -p "$work/tree" "$work/watched"
touch "$work/tree/MSBLAST.EXE"
printf '%s\r\n' "$work/tree" > "$work/program/scanlist.txt"
printf '"%s"\r\n' "$work/watched" > "$work/program/Scanlocation.txt"
printf '"OFF"\r\n' > "$work/program/realtime.txt"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
tray() { /usr/bin/python3 "$here/status_notifier.py" "$@"; }
shown() { /usr/bin/python3 "$here/window_shown.py" "$@"; }
watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
    grep -q 'boolean true'
}
tray watch "$work/items" &
watcher=$!
e2e_within 30 watcher_up
e2e_start_program "$work/program"
drive dump > /dev/null
tray tooltip "$work/items" > "$work/tooltip-before.txt"
tray labels "$work/items" > "$work/labels.txt"

title='Brindle Antivirus and Spyware Scanner'
e2e_within 30 shown active "$title"
shown hide "$title"
e2e_within 30 bash -c "! /usr/bin/python3 '$here/window_shown.py' active '$title'"
tray click "$work/items" "Open Brindle"
e2e_within 30 shown active "$title"

tray click "$work/items" "Start Scan"
drive wait "Number of Detected Files Found: 1" 60

tray click "$work/items" "Active Agent"
e2e_within 30 bash -c "/usr/bin/python3 '$here/status_notifier.py' tooltip '$work/items' |
  grep -q 'Active Agent: On'"
tray click "$work/items" "Exit Program"
e2e_within 30 e2e_gone "$program"
kill "$watcher" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

grep -qx 'Brindle Antivirus and Antispyware' "$work/tooltip-before.txt"
for line in 'Active Agent: Off' 'Firewall: Off' 'Definitions: '; do
  grep -q "^$line" "$work/tooltip-before.txt" || {
    echo "the tool tip lacks $line:"; cat "$work/tooltip-before.txt"; exit 1; }
done
for label in '(Active Agent: Off)' 'Open Brindle' 'Start Scan' 'Active Agent' 'Exit Program'; do
  grep -qxF "$label" "$work/labels.txt" || {
    echo "the menu lacks $label:"; cat "$work/labels.txt"; exit 1; }
done
# The agent switched on from the tray is what the next start reads.
grep -q '"ON"' "$work/program/realtime.txt" || {
  echo "realtime.txt after the exit:"; cat "$work/program/realtime.txt"; exit 1; }
echo "the tray item showed the protection, raised the window, started a scan, switched the agent and ended the program"
