#!/usr/bin/env bash
# End-to-end: the Firewall of the real program over real IPv4 and IPv6
# connections on loopback, in a network namespace of the test's own (the
# Spyware list names ::1, and ending every connection to ::1 of the machine is
# not the test's to do). It presses "Firewall" through the accessibility tree,
# reads IPv4 and IPv6 lines in the connection view, waits for the first poll's
# disconnection lines in the status box and checks which connections ended.
#   firewall_e2e.sh PROGRAM_DIR [SCREENSHOT.png]
# With a file name it also takes a picture of the page after that poll.
set -euo pipefail
program_dir="$1"
shot="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"

# Making the namespace and ending connections both need root: without it the
# test cannot run anywhere, so it skips, in CI as well.
if [ "$(id -u)" != 0 ]; then
  echo "skipped: a network namespace of the test's own and ending connections need root"
  exit 77
fi
if [ -z "${BRINDLE_E2E_OWN_NETWORK:-}" ]; then
  unshare --net true 2>/dev/null || e2e_skip "no network namespace can be made here (unshare --net)"
  exec unshare --net env BRINDLE_E2E_OWN_NETWORK=1 bash "$0" "$@"
fi
ip link set lo up
ip -6 address add 2001:db8::5/128 dev lo nodad
e2e_begin firewall

e2e_copy_program "$program_dir" "$work"
# The first poll ends what these hold: 127.0.0.6 and 127.0.0.7 (over an IPv6
# socket), and ::1; not 127.0.0.5, 2001:db8::5 or the clients' 127.0.0.1.
printf '127.0.0.6/31\r\n 2001:DB8:BAD::/48\r\n::1\r\nevil.example\r\n' > "$work/Blacklistspyware.txt"
export here shot

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
app="Brindle Antivirus and Antispyware"
read_page() { /usr/bin/python3 "$here/read_main_page.py" "$app" "$@"; }
started=()
trap 'kill "${started[@]}" 2>/dev/null || true' EXIT
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_window_manager
/usr/libexec/at-spi-bus-launcher --launch-immediately &
started+=($!)
e2e_wait_for_a11y_bus
/usr/bin/python3 "$here/hold_loopback.py" "$work/report" 127.0.0.5 127.0.0.6 ::ffff:127.0.0.7 ::1 \
  2001:db8::5 > "$work/held.txt" &
holder=$!
started+=($holder)
until grep -q ready "$work/held.txt"; do
  kill -0 "$holder" 2>/dev/null || { echo "the connection holder failed"; exit 1; }
  sleep 0.2
done
"$work/brindle" > "$work/program.log" 2>&1 &
program=$!
started+=($program)
view="Current IP Addresses Connected To Your PC:"
box="IP Addresses That Have Been Disconnected From Your PC:"
read_page dump > /dev/null
read_page press "Firewall"
read_page waittext "$view" "2001:db8::5  -------- TCP Protocol" 60 > /dev/null
# The poll runs every ten seconds; a loaded machine may take longer still.
read_page waittext "$box" "::1 has been Disconnected at" 120 > "$work/box.txt"
read_page waittext "$view" "TCP Protocol" > "$work/view.txt"
read_page dump > "$work/lines.txt"
if [ -n "$shot" ]; then
  # The IPv6 connections come last in the view.
  read_page show-end "$view"
  sleep 1
  id="$(xdotool search --onlyvisible --name '^Brindle Antivirus and Spyware Scanner' | head -n 1)"
  import -window "$id" "$shot"
fi
touch "$work/report"
until [ "$(grep -c -E ' (open|ended)$' "$work/held.txt")" = 5 ]; do
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.2
done
/usr/bin/python3 "$here/close_box.py" 'Brindle Antivirus and Spyware Scanner'
for _ in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

fail=0
expect() {
  if ! grep -qF -- "$2" "$1"; then echo "missing in $(basename "$1"): $2"; fail=1; fi
}
for heading in "Time: " "IP Address:" "Connection Protocol:" "Remote Port:"; do
  expect "$work/lines.txt" "label	$heading"
done
expect "$work/view.txt" " - ::1  -------- TCP Protocol-----------------------------"
expect "$work/view.txt" " - 2001:db8::5  -------- TCP Protocol-----------------------------"
expect "$work/view.txt" " - 127.0.0.7  -------- TCP Protocol-----------------------------"
expect "$work/box.txt" "127.0.0.6/31 has been Disconnected at "
expect "$work/box.txt" "::1 has been Disconnected at "
expect "$work/box.txt" "1 entry of Blacklistspyware.txt is neither an IP address nor a range"
for line in "127.0.0.5 open" "127.0.0.6 ended" "::ffff:127.0.0.7 ended" "::1 ended" \
  "2001:db8::5 open"; do
  grep -qxF "$line" "$work/held.txt" || { echo "expected the holder to report: $line"; fail=1; }
done
if [ "$fail" -ne 0 ]; then
  echo "--- read through AT-SPI:"; cat "$work/lines.txt" "$work/view.txt" "$work/box.txt"
  echo "--- the holder:"; cat "$work/held.txt"
  echo "--- program output:"; cat "$work/program.log"
  exit 1
fi
echo "end-to-end: the Firewall listed IPv4 and IPv6 connections and ended the blacklisted ones"
