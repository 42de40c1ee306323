#!/usr/bin/env bash
# End-to-end: the real program under Xvfb and openbox, driven through AT-SPI,
# scans a FUSE file system of the test's own whose read never answers (as a
# dead network server's). Stop Scan ends the scan while the read still waits;
# a second scan hangs in the read again, and the close box ends the program
# while it waits: the process is gone and brindle.lock given up, the read
# still unanswered. Skipped where the machine cannot serve FUSE (no
# /dev/fuse, not root).
set -euo pipefail
program_dir="$1"  # the built program folder

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin hung-disk-e2e

[ -e /dev/fuse ] && [ "$(id -u)" -eq 0 ] || e2e_machine_skip "serving FUSE needs /dev/fuse and root"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || e2e_skip "python3-fusepy is not installed"
command -v openbox >/dev/null 2>&1 || e2e_skip "openbox is not installed"

program="$work/program"
e2e_copy_program "$program_dir" "$program"
mkdir -p "$work/fs" "$program/signatures"
# The stuck file's size and content, so that the scan reads it.
printf '%s:4099:E2E.Stuck\n' "$(head -c 4099 /dev/zero | sha256sum | cut -d' ' -f1)" \
  > "$program/signatures/stuck.hsb"
printf '%s\r\n' "$work/fs" > "$program/scanlist.txt"
printf '"OFF"\r\n' > "$program/realtime.txt"

# The server ends when its input closes: when this script ends, whichever way.
mkfifo "$work/fs.in"
/usr/bin/python3 "$here/../support/hung_file_system.py" "$work/fs" read \
  "$((300 * ${BRINDLE_TEST_TIME_SCALE:-1}))" < "$work/fs.in" > "$work/fs.out" 2>&1 &
server=$!
exec 3> "$work/fs.in"
end_server() {
  exec 3>&- || true
  e2e_within 30 e2e_gone "$server" || kill "$server" 2>/dev/null || true
  umount -l "$work/fs" 2>/dev/null || true
  rm -rf "$work"
}
trap end_server EXIT
fs_says() { grep -c "^$1\$" "$work/fs.out" 2>/dev/null || true; }
fs_ready() { [ "$(fs_says ready)" -ge 1 ]; }
if ! e2e_within 30 fs_ready; then
  # Root without the right to mount (a container's): a fact of the machine.
  unshare -m true 2>/dev/null || e2e_machine_skip "this machine may not mount: $(tail -1 "$work/fs.out")"
  echo "the FUSE server did not start:"; cat "$work/fs.out"; exit 1
fi

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
openbox > "$work/openbox.log" 2>&1 &
window_manager=$!
e2e_start_a11y_bus
e2e_start_program "$program"
brindle=$program
# The program has ended once its main thread has: FUSE waits out a read it
# handed to its server before a thread may go (a network file system's hard
# mount lets it go), so the process stays a zombie until the server answers.
program_ended() {
  e2e_gone "$1" || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]
}
hung_reads() { [ "$(grep -c '^hung read$' "$work/fs.out")" -ge "$1" ]; }
drive dump > /dev/null
drive press "Start Scan"
e2e_within 60 hung_reads 1
drive press "Stop Scan"
drive waittext "Antivirus / Antispyware Scan Results:" "Scanning Complete, Results are below" 10 > /dev/null
[ "$(grep -c '^hung read$' "$work/fs.out")" -eq 1 ] || { echo "the read was answered"; exit 1; }
echo "stopped while the read waits"
drive press "Start Scan"
e2e_within 60 hung_reads 2
started=$SECONDS
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
status=0
e2e_within 10 program_ended "$brindle" || status=1
echo "the program ended $((SECONDS - started)) s after the close box, the read still waiting"
[ "$status" -eq 0 ] || kill "$brindle" 2>/dev/null || true
kill "$launcher" "$window_manager" 2>/dev/null || true
exit "$status"
SESSION
chmod +x "$work/session.sh"
export work here program
fail=0
# The server's input stays with this script alone: the program must not hold it.
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh" 3>&- || fail=1

if [ -e "$program/brindle.lock" ]; then
  echo "brindle.lock is still there"; fail=1
fi
if ! kill -0 "$server" 2>/dev/null; then
  echo "the FUSE server ended before the program: the read was not left waiting"; fail=1
fi
# The read fails when the server ends, and the rest of the process goes with it.
exec 3>&-
e2e_within 30 e2e_gone "$server" || { echo "the FUSE server did not end"; fail=1; }
if pgrep -f "^$program/brindle" > /dev/null; then
  echo "the program's process stayed after its read failed"; fail=1
fi
if [ "$fail" -ne 0 ]; then
  echo "--- program output:"; cat "$work/program.log"; echo "--- FUSE server:"; cat "$work/fs.out"
  exit 1
fi
echo "end-to-end: Stop Scan and the close box ended while a read of the disk never answered"
