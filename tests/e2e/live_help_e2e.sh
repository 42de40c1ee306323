#!/usr/bin/env bash
# End-to-end: the real program and brindle-chatd under Xvfb. Live Help is
# opened, filled in and used through the accessibility tree while a second
# client on a plain socket shares the room: join, list, message both ways,
# leave, and the exact bytes the second client received.
set -euo pipefail
program_dir="$1"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin chat-e2e
e2e_copy_program "$program_dir" "$work"
printf '"ONTemp"\r\n' > "$work/audio.txt"


cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
"$work/brindle-chatd" --port 0 2> "$work/chatd.log" &
chatd=$!
e2e_within 30 grep -q 'listening on' "$work/chatd.log" || true
port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/chatd.log")"
e2e_start_program "$work"
cd "$here"
/usr/bin/python3 drive_live_help.py "Brindle Antivirus and Antispyware" "$port" e2e "hello from e2e" \
  > "$work/seen.txt" || true
if [ -n "${BRINDLE_E2E_SCREENSHOT:-}" ]; then import -window root "$BRINDLE_E2E_SCREENSHOT" || true; fi
kill "$program" 2>/dev/null || true
kill -TERM "$chatd"; wait "$chatd" || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

fail=0
grep -qx $'users\te2e' "$work/seen.txt" || { echo "user list not as expected"; fail=1; }
grep -qx $'line\t> Connected!' "$work/seen.txt" || { echo "no connected line"; fail=1; }
grep -qx $'line\te2e: hello from e2e' "$work/seen.txt" || { echo "message not relayed"; fail=1; }
grep -qx $'users while both are in\te2e|staff' "$work/seen.txt" || { echo "list without both"; fail=1; }
grep -qxF "staff received	b'LST\\x02staff\\r\\n\\x04ENT\\x02e2e\\x04MSG\\x02e2e\\x02hello from e2e\\x04'" \
  "$work/seen.txt" || { echo "staff did not receive the exact bytes"; fail=1; }
grep -qx $'line\tstaff: welcome' "$work/seen.txt" || { echo "staff's message not shown"; fail=1; }
grep -qx $'line\tstaff has left the room.' "$work/seen.txt" || { echo "staff's leave not shown"; fail=1; }
grep -q 'brindle-chatd: join e2e from 127.0.0.1:' "$work/chatd.log" || { echo "server saw no join"; fail=1; }
grep -q 'brindle-chatd: stopping' "$work/chatd.log" || { echo "server did not stop cleanly"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "--- seen:"; cat "$work/seen.txt"; echo "--- server:"; cat "$work/chatd.log"
  echo "--- program:"; cat "$work/program.log"; exit 1
fi
echo "end-to-end: Live Help and a second client talked through brindle-chatd, read through AT-SPI"
