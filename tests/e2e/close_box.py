#!/usr/bin/python3
"""Presses a window's close box: sends it WM_DELETE_WINDOW, as a window
manager does when the user clicks the close button."""
import sys

from Xlib import X, display, protocol


def matches(window, title):
    """The windows titled title..., this one and those below it, in tree order."""
    name = window.get_wm_name()
    if isinstance(name, bytes):
        name = name.decode("utf-8", "replace")
    if name and name.startswith(title):
        yield window
    for child in window.query_tree().children:
        yield from matches(child, title)


def find(window, title):
    """The shown window of that title, as the user sees it; else any of them
    (a window of the same title made before and hidden may come first)."""
    found = list(matches(window, title))
    for candidate in found:
        if candidate.get_attributes().map_state == X.IsViewable:
            return candidate
    return found[0] if found else None


def main():
    title = sys.argv[1]
    screen = display.Display()
    target = find(screen.screen().root, title)
    if target is None:
        raise SystemExit(f"no window titled {title!r}")
    protocols = screen.intern_atom("WM_PROTOCOLS")
    delete = screen.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=target, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    target.send_event(event, event_mask=X.NoEventMask)
    screen.flush()


if __name__ == "__main__":
    main()
