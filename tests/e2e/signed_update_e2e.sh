#!/usr/bin/env bash
# End-to-end: the real program updates its definitions from a folder served
# by a static web server, with an update key set. A database signed with
# another key is refused (the log says so, the installed file stays); once the
# publisher's own signature (minisign's default trusted comment, naming the file
# and its time) is in place the same database is installed.
# Then the publisher publishes a signed set (brindle-defs publish): it is
# installed, asked again it is up to date, and once the manifest is withheld
# the update is refused.
# Keys and signatures come from the real minisign, the database from brindle-defs.
#   signed_update_e2e.sh PROGRAM_DIR BRINDLE_DEFS [SCREENSHOT.png]
# With SCREENSHOT.png, the updater window showing the refusal is saved there.
set -euo pipefail
program_dir="$1"
brindle_defs="$2"
screenshot="${3:-}"

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/e2e_session.sh"
e2e_begin signed-update
for tool in minisign python3; do
  command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
done

mkdir -p "$work/site" "$work/publisher" "$work/stranger"
e2e_copy_program "$program_dir" "$work/program"
printf '"OFFPerm"\r\n' > "$work/program/audio.txt"

# The publisher's key and a stranger's, without passwords.
minisign -G -W -p "$work/publisher/minisign.pub" -s "$work/publisher/minisign.key" >/dev/null
minisign -G -W -p "$work/stranger/minisign.pub" -s "$work/stranger/minisign.key" >/dev/null
cp "$work/publisher/minisign.pub" "$work/program/UpdateKey.txt"

# The update folder: a new database signed by the stranger, and the address.
printf 'VirusList,NameOfItem,TypeofFile,Severity,Description\r\nfresh.exe,Fresh,Worm,High,new\r\n' \
  > "$work/definitions.csv"
"$brindle_defs" create "$work/site/DatabaseMain12.mdb" \
  --password-file "$work/program/DatabasePassword.txt" --table Table1 --csv "$work/definitions.csv"
minisign -S -s "$work/stranger/minisign.key" -m "$work/site/DatabaseMain12.mdb" \
  -t 'signed by a stranger' >/dev/null
printf 'chat.example.org\r\n' > "$work/site/ServerIP.txt"
# With a key set, the address too is taken only with the publisher's signature.
minisign -S -s "$work/publisher/minisign.key" -m "$work/site/ServerIP.txt" >/dev/null
cp "$work/program/DatabaseMain12.mdb" "$work/installed-before.mdb"

python3 -u -m http.server --bind 127.0.0.1 --directory "$work/site" 0 > "$work/http.log" 2>&1 &
http_server=$!
trap 'kill "$http_server" 2>/dev/null || true; rm -rf "$work"' EXIT
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http.log" | head -n 1)"
  [ -n "$port" ] && break
  sleep 0.2
done
[ -n "$port" ] || { echo "http.server did not start: $(cat "$work/http.log")"; exit 1; }
printf '"http://127.0.0.1:%s"\r\n' "$port" > "$work/program/UpdateServer.txt"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
e2e_start_program "$work/program"
drive dump > /dev/null
drive press "Get Updates"
drive press "Click here to begin the update process"
drive waittext "Status of Download:" "Your current definitions were kept." 120 > /dev/null
drive waittext "Status of Download:" "IP address...  DONE!" 120 > "$work/refused.txt"
# Both downloads have ended once the address is stored too (its DONE! line is
# written when it starts).
for _ in $(seq 1 600); do
  grep -q chat.example.org "$work/program/ServerIP.txt" 2>/dev/null && break
  sleep 0.2
done
grep -q chat.example.org "$work/program/ServerIP.txt"
if [ -n "$screenshot" ]; then
  id="$(xdotool search --onlyvisible --name '^Brindle Antivirus and Antispyware - Updater' | head -n 1)"
  import -window "$id" "$screenshot"
fi
cp "$work/program/DatabaseMain12.mdb" "$work/installed-after-refusal.mdb"
# The publisher signs the same database; the next update takes it.
minisign -S -s "$work/publisher/minisign.key" -m "$work/site/DatabaseMain12.mdb" \
  >/dev/null
drive press "Click here to begin the update process"
drive waittext "Status of Download:" "Please restart the program" 120 > "$work/installed.txt"
# The publisher now publishes a signed set: a newer database and a hash list.
printf 'VirusList,NameOfItem,TypeofFile,Severity,Description\r\nnewer.exe,Newer,Worm,High,set\r\n' \
  > "$work/set.csv"
"$brindle_defs" create "$work/site/DatabaseMain12.mdb" \
  --password-file "$work/program/DatabasePassword.txt" --table Table1 --csv "$work/set.csv"
mkdir -p "$work/site/signatures"
printf '275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f:68:Eicar-Test-Signature\n' \
  > "$work/site/signatures/extra.hsb"
printf '"chat.example.org"\r\n' > "$work/site/ServerIP.txt"
"$brindle_defs" publish "$work/site" --secret-key "$work/publisher/minisign.key" > /dev/null
drive press "Click here to begin the update process"
drive waittext "Status of Download:" "Please restart the program" 120 > "$work/set.txt"
drive press "Click here to begin the update process"
drive waittext "Status of Download:" "Your definitions are up to date (set 1)." 120 > "$work/equal.txt"
# A server that withholds the manifest once a set is installed is refused.
rm "$work/site/SetManifest.txt" "$work/site/SetManifest.txt.minisig"
drive press "Click here to begin the update process"
drive waittext "Status of Download:" "Your current definitions were kept." 120 > "$work/withheld.txt"
if [ -n "$screenshot" ]; then
  import -window "$id" "${screenshot%.png}-withheld.png"
fi
kill "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
export here screenshot brindle_defs
# BRINDLE_E2E_DISPLAY picks the display number (by hand, next to other sessions).
display_choice=(-a)
[ -n "${BRINDLE_E2E_DISPLAY:-}" ] && display_choice=(-n "$BRINDLE_E2E_DISPLAY")
xvfb-run "${display_choice[@]}" -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh"

fail=0
expect() {
  if ! grep -qF -- "$2" "$work/$1"; then echo "$1 lacks: $2"; fail=1; fi
}
expect refused.txt "The downloaded database was refused: it is signed with another key (key id"
expect refused.txt "Your current definitions were kept."
expect installed.txt "Trusted comment: timestamp:"
expect installed.txt "file:DatabaseMain12.mdb"
expect installed.txt "Defininition Updates... DONE!"
expect set.txt "The signed set's manifest is good (set 1, key id"
expect set.txt "Defininition Updates... DONE!"
expect withheld.txt "the update server publishes no signed set (SetManifest.txt), and set 1 is installed"
cmp -s "$work/site/signatures/extra.hsb" "$work/program/signatures/extra.hsb" ||
  { echo "the set's hash list was not installed"; fail=1; }
cmp -s "$work/site/DatabaseMain12.mdb" "$work/program/DatabaseMain12.mdb" ||
  { echo "the set's database was not installed"; fail=1; }
if grep -qF "Please restart the program" "$work/refused.txt"; then
  echo "the refused update said it was installed"; fail=1
fi
cmp -s "$work/installed-before.mdb" "$work/installed-after-refusal.mdb" ||
  { echo "the refused database changed the installed file"; fail=1; }
cmp -s "$work/site/DatabaseMain12.mdb" "$work/program/DatabaseMain12.mdb" ||
  { echo "the signed database was not installed"; fail=1; }

if [ "$fail" -ne 0 ]; then
  echo "--- after the refusal:"; cat "$work/refused.txt"
  echo "--- after the signed update:"; cat "$work/installed.txt"
  for log in set equal withheld; do echo "--- $log:"; cat "$work/$log.txt" 2>/dev/null || true; done
  echo "--- program output:"; cat "$work/program.log"
  exit 1
fi
echo "end-to-end: a stranger's signature refused, the publisher's installed, then a signed set, an equal set, a withheld manifest refused"
