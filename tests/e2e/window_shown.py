#!/usr/bin/python3
"""window_shown.py hide|active TITLE: "hide" minimises the program's window
titled TITLE... as its title bar's button does (WM_CHANGE_STATE, iconic);
"active" exits 0 when that window is viewable and the window manager's
active window, 1 otherwise."""
import sys

from Xlib import X, Xatom, Xutil, display, protocol

from close_box import matches as windows_titled


def main():
    command, title = sys.argv[1], sys.argv[2]
    shown = display.Display()
    root = shown.screen().root
    found = list(windows_titled(root, title))
    if not found:
        sys.exit(1)
    if command == "hide":
        change = shown.intern_atom("WM_CHANGE_STATE")
        for window in found:
            event = protocol.event.ClientMessage(window=window, client_type=change,
                                                 data=(32, [Xutil.IconicState, 0, 0, 0, 0]))
            root.send_event(event, event_mask=X.SubstructureRedirectMask |
                            X.SubstructureNotifyMask)
        shown.flush()
        return
    active = root.get_full_property(shown.intern_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
    active_id = active.value[0] if active and len(active.value) else 0
    for window in found:
        if window.id == active_id and window.get_attributes().map_state == X.IsViewable:
            return
    sys.exit(1)


main()
