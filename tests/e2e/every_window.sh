# shellcheck shell=bash
# Sourced inside an end-to-end session (after e2e_session.sh) by
# windows_e2e.sh and scripts/screenshots.sh: opens every secondary window of
# the running program through the accessibility tree, as a user would, and
# for each one checks that it stands wholly on the screen and that its picture
# is not of one colour (a window shown solid black or white), shoots it into
# "$shots/NAME.png" when $shots is set, and closes it again by its close box.
#   visit_every_window   the program runs and its scan list finds detections;
#                        every problem is a line in "$work/window-problems.txt".

window_problem() {
  echo "$1" | tee -a "$work/window-problems.txt" >&2
}

# The picture of window ID holds more than one colour.
window_painted() {
  import -window "$1" "$work/window.png" 2>/dev/null &&
    [ "$(convert "$work/window.png" -format '%[fx:standard_deviation > 0]' info:)" = 1 ]
}

window_shown() {
  place="$(/usr/bin/python3 "$here/window_place.py" "$1")"
}

# Looks at the window titled TITLE... that has just been opened; NAME names its picture.
look_at_window() {
  local title="$1" name="$2" place="" id x y width height screen_width screen_height
  if ! e2e_within 30 window_shown "$title"; then
    window_problem "$name: no window titled '$title' was shown"
    return 0
  fi
  read -r id x y width height screen_width screen_height <<< "$place"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt "$screen_width" ] ||
    [ $((y + height)) -gt "$screen_height" ]; then
    window_problem "$name: ${width}x${height} at $x,$y is not wholly on the ${screen_width}x${screen_height} screen"
  fi
  if ! e2e_within 30 window_painted "$id"; then
    window_problem "$name: its picture is of one colour"
  fi
  if [ -n "${shots:-}" ]; then
    # The whole frame as the window manager draws it, decorations included.
    import -window root -crop "${width}x${height}+${x}+${y}" +repage "$shots/$name.png"
  fi
}

# Presses the close box of the window titled TITLE...; on a loaded machine a
# press the X server or the window manager dropped is given again, as a user
# would, up to three times.
close_window() {
  for _ in 1 2 3; do
    /usr/bin/python3 "$here/close_box.py" "$1" 2>/dev/null || true
    e2e_within 10 window_closed "$1" && return 0
  done
  window_problem "'$1' did not close by its close box"
}

window_closed() {
  ! /usr/bin/python3 "$here/window_place.py" "$1" > /dev/null
}

# Presses BUTTON, looks at the window it opens and closes it again.
visit() {
  local button="$1" title="$2" name="$3"
  drive press "$button"
  look_at_window "$title" "$name"
  close_window "$title"
}

visit_every_window() {
  : > "$work/window-problems.txt"
  visit "Scheduled Scanning" "Schedule A Scan" schedule-window
  visit "Active Agent" " Active Agent  Realtime Protection Console" active-agent-window
  visit "Registry Scanner" "Brindle Antivirus and Antispyware  - Registry Scanner" registry-window

  drive press "Get Updates"
  look_at_window "Brindle Antivirus and Antispyware - Updater" updater-window
  visit "Configure Automatic Updates" \
    "Brindle Antivirus and Antispyware - Configure Automatic Updates" automatic-updates-window
  close_window "Brindle Antivirus and Antispyware - Updater"

  drive press "Live Help"
  look_at_window "Brindle  Live Help" live-help-window
  visit "Chat Terms of Service" "Brindle Live Help - Terms of Service" terms-of-service-window
  visit "Click here for chat options" "Brindle Live Help- Chat Options" chat-options-window
  close_window "Brindle  Live Help"

  drive press "Help / Options"
  look_at_window "Help /Options  Menu" help-menu-window
  visit "Help and Information" "Brindle Thornwick - Antivirus and Spyware Scanner -  Help Section" \
    help-section-window
  visit "About this Program." "About  Brindle Antivirus and Antispyware" about-window
  visit "Sounds / Audio Notification Options" "Audio Notifications" sound-options-window
  visit "Settings: Active Agent, Updates, Quarantine, Folders" "Brindle Settings" settings-window
  close_window "Help /Options  Menu"
  visit "Click Here To Read The End User Licence Agreement" \
    "Brindle Antivirus and Spyware Scanner - E.U.L.A" licence-window

  # The scan page's windows, after a scan that found something.
  drive press "Start Scan"
  drive cells "MSBLAST.EXE" 120 > /dev/null || { import -window root "$work/no-scan.png"; cp "$work/no-scan.png" /tmp/desk/; drive dump > /tmp/desk/dump.txt; }
  visit "Open  / Edit  Ignore List" "Brindle  Antivirus Ignore List" ignore-list-window
  visit "Add Checked Problem To Ignore List" "Attention" attention-window
  drive tick-cell "MSBLAST.EXE"
  drive press "Delete Checked Problem('s)"
  look_at_window "Brindle Antivirus and Antispyware  - Delete Confirmation" delete-confirmation-window
  drive press "Press OK"
  look_at_window "Brindle  Antivirus and Spyware Scanner -  Delete Mode" removal-window
  close_window "Brindle  Antivirus and Spyware Scanner -  Delete Mode"
  # The scan just made is in the history.
  visit "Scan History" "Brindle Antivirus and Antispyware - History of Scans" history-window
}
