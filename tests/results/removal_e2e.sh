#!/usr/bin/env bash
# End-to-end: the real program under Xvfb, driven through AT-SPI, scans a
# prepared tree, ticks the detection, deletes every instance of it on every
# disk, and leaves the protected instance and the other files alone.
#
# With --removable-disk, one more instance lies on a small ext4 disk image that
# the test mounts below /run/media, where the desktop mounts USB sticks: it is
# deleted too, while one below the rest of /run stays. Mounting needs root and
# loop devices; without them the test is skipped with its reason.
#
# With --by-content, the detection is by content: a hash list of the program
# folder names a content of the test's own, which lies in the tree under an
# innocent name and under a common one; ticking the common name's row deletes
# both, and leaves a file of that common name with other content.
#
# With --bind-mount, under openbox and in a mount namespace of the test's own,
# two more instances lie on disk images whose places are below /usr (a tmpfs of
# the test's over a folder of /usr/local, seen by it alone): one disk mounted
# there and bound at a folder of the test's, one mounted at a folder of the
# test's and bound there. The scan finds both through the test's folders; the
# removal deletes neither.
# With --restore, the removal window then opens the quarantine, which gives
# one of the deleted files back at its place; the other stays kept.
set -euo pipefail
program_dir="$1"  # the built program folder
defs_tool="$2"    # brindle-defs, to make a definition database with a unique name
mode="${3:-}"     # --removable-disk, --by-content, --bind-mount, --restore, or nothing

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=e2e_session.sh
source "$here/../e2e/e2e_session.sh"
if [ "$mode" = --bind-mount ] && [ -z "${BRINDLE_E2E_OWN_MOUNTS:-}" ]; then
  [ "$(id -u)" -eq 0 ] || e2e_machine_skip "a mount namespace of the test's own needs root"
  if ! unshare -m --propagation private true 2> /tmp/brindle-unshare-$$.log; then
    why="$(head -1 /tmp/brindle-unshare-$$.log)"; rm -f /tmp/brindle-unshare-$$.log
    [ "${CI:-}" = true ] && { echo "failed: no mount namespace could be made in CI: $why"; exit 1; }
    e2e_machine_skip "no mount namespace of the test's own could be made: $why"
  fi
  rm -f /tmp/brindle-unshare-$$.log
  BRINDLE_E2E_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
e2e_begin removal-e2e

# The program folder and the tree lie side by side: nothing below the program
# folder is ever offered for deletion.
program="$work/program"
tree="$work/tree"
mkdir -p "$program" "$tree/a" "$tree/b/deeper" "$tree/Windows" "$tree/c"
e2e_copy_program "$program_dir" "$program"
# A name found nowhere else on the machine, so the search of every disk
# deletes only what this test made.
name="brindle-e2e-$(basename "$work" | tr -dc 'A-Za-z0-9').exe"
printf 'VirusList,NameOfItem,TypeofFile,Severity,Description\r\n%s,E2E,Test,Low,Made by the test\r\n' "$name" \
  > "$work/defs.csv"
rm -f "$program/DatabaseMain12.mdb"
"$defs_tool" create "$program/DatabaseMain12.mdb" --password-file "$program/DatabasePassword.txt" \
  --table Table1 --csv "$work/defs.csv"
touch "$tree/c/clean.exe"
if [ "$mode" = --by-content ]; then
  # Random bytes of an odd size: no file elsewhere on the machine has them.
  # Made in the tree itself: a copy anywhere else on the disks would be found and deleted too.
  head -c 4093 /dev/urandom > "$tree/a/setup.exe"
  printf '%s:4093:E2E.Content\n' "$(sha256sum "$tree/a/setup.exe" | cut -d' ' -f1)" \
    > "$program/signatures/e2e.hsb"
  cp "$tree/a/setup.exe" "$tree/b/deeper/holiday.txt"
  cp "$tree/a/setup.exe" "$tree/Windows/setup.exe"
  head -c 4093 /dev/zero > "$tree/c/setup.exe"
  name=setup.exe
else
  touch "$tree/a/$name" "$tree/b/deeper/${name^^}" "$tree/Windows/$name"
fi

stick="" system_run=""
if [ "$mode" = --removable-disk ]; then
  [ "$(id -u)" -eq 0 ] || e2e_machine_skip "mounting a disk image needs root"
  for tool in mkfs.ext4 mount umount; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
  done
  truncate -s 16M "$work/stick.img"
  mkfs.ext4 -q -F -L BRINDLE "$work/stick.img"
  stick="/run/media/$(id -un)/$(basename "$work")"
  system_run="/run/$(basename "$work")"
  mkdir -p "$stick" "$system_run"
  cleanup() {
    umount "$stick" 2>/dev/null || true
    rmdir "$stick" 2>/dev/null || true
    rmdir -p "$(dirname "$stick")" 2>/dev/null || true
    rm -rf "$system_run" "$work"
  }
  trap cleanup EXIT
  mount -o loop "$work/stick.img" "$stick" 2>"$work/mount.log" ||
    e2e_machine_skip "this machine cannot mount a loop device: $(head -1 "$work/mount.log")"
  mkdir -p "$stick/Downloads"
  touch "$stick/Downloads/$name" "$system_run/$name"
fi
scan_list=("$tree") below_usr=()
if [ "$mode" = --bind-mount ]; then
  for tool in mkfs.ext4 mount umount; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
  done
  for system in /usr/local/games /usr/local/share /usr/local; do
    [ -d "$system" ] && break
  done
  mount -t tmpfs brindle-e2e "$system"
  mkdir -p "$system/victim" "$system/other" "$work/x" "$work/y"
  for disk in one two; do
    truncate -s 16M "$work/$disk.img"
    mkfs.ext4 -q -F "$work/$disk.img"
  done
  mount -o loop "$work/one.img" "$system/victim" 2>"$work/mount.log" ||
    e2e_machine_skip "this machine cannot mount a loop device: $(head -1 "$work/mount.log")"
  mount --bind "$system/victim" "$work/x"
  mount -o loop "$work/two.img" "$work/y"
  mount --bind "$work/y" "$system/other"
  touch "$work/x/$name" "$work/y/$name"
  scan_list+=("$work/x" "$work/y")
  below_usr=("$system/victim/$name" "$system/other/$name")
  cleanup() {
    umount -l "$system" 2>/dev/null || true
    umount "$work/x" "$work/y" 2>/dev/null || true
    rm -rf "$work"
  }
  trap cleanup EXIT
fi
printf '%s\r\n' "${scan_list[@]}" > "$program/scanlist.txt"
printf '"OFF"\r\n' > "$program/realtime.txt"


cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
# shellcheck source=e2e_session.sh
source "$E2E_SESSION"
e2e_start_a11y_bus
e2e_start_program "$program"
brindle=$program # the pid from here on; the folder stays in $work/program
status=0
restore_ending=()
[ "$mode" != --restore ] || restore_ending=("/a/$name")
/usr/bin/python3 "$here/removal_e2e.py" "Brindle Antivirus and Antispyware" "$name" \
  "${restore_ending[@]}" || status=$?
/usr/bin/python3 "$here/../e2e/close_box.py" 'Brindle Antivirus and Spyware Scanner' || true
e2e_within 30 e2e_gone "$brindle" || true
kill "$brindle" 2>/dev/null || true
kill "$launcher" $window_manager 2>/dev/null || true
exit "$status"
SESSION
chmod +x "$work/session.sh"
export mode work here program name BRINDLE_SCREENSHOTS="${BRINDLE_SCREENSHOTS:-}"
fail=0
xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- "$work/session.sh" || fail=1

deleted=("a/$name" "b/deeper/${name^^}") kept=("Windows/$name" c/clean.exe)
if [ "$mode" = --restore ]; then
  deleted=("b/deeper/${name^^}") kept=("a/$name" "Windows/$name" c/clean.exe)
  # The tool sees what the window left: the one file still kept.
  "$program_dir/brindle-quarantine" --program-folder "$program" list > "$work/kept.txt"
  [ "$(wc -l < "$work/kept.txt")" -eq 1 ] && grep -q "/b/deeper/${name^^}\$" "$work/kept.txt" ||
    { echo "the quarantine does not keep just the other file:"; cat "$work/kept.txt"; fail=1; }
fi
if [ "$mode" = --by-content ]; then
  deleted=(a/setup.exe b/deeper/holiday.txt) kept=(Windows/setup.exe c/setup.exe c/clean.exe)
fi
for file in "${deleted[@]}"; do
  [ ! -e "$tree/$file" ] || { echo "not deleted: $file"; fail=1; }
done
for file in "${kept[@]}"; do
  [ -e "$tree/$file" ] || { echo "deleted though protected or not detected: $file"; fail=1; }
done
for file in "${below_usr[@]}"; do
  [ -e "$file" ] || { echo "deleted though its place is below /usr: $file"; fail=1; }
done
if [ -n "$stick" ]; then
  [ ! -e "$stick/Downloads/$name" ] || { echo "not deleted on the removable disk: $stick"; fail=1; }
  # Copied into the program folder's quarantine before it left the stick.
  "$program_dir/brindle-quarantine" --program-folder "$program" list |
    grep -q "	$stick/Downloads/$name\$" ||
    { echo "the file of the removable disk is not kept in the quarantine"; fail=1; }
  [ -e "$system_run/$name" ] || { echo "deleted though below /run: $system_run/$name"; fail=1; }
fi
if [ "$fail" -ne 0 ]; then
  echo "--- program output:"; cat "$work/program.log"; exit 1
fi
echo "end-to-end ${mode:-by name}: scanned, ticked, deleted every instance (${deleted[*]});" \
  "kept ${kept[*]}"
[ -z "$stick" ] || echo "the instance on the disk mounted at $stick was deleted too; the one in $system_run stays"
[ "${#below_usr[@]}" -eq 0 ] || echo "under openbox; kept, below /usr through bind mounts: ${below_usr[*]}"
