#!/usr/bin/python3
"""Where a shown window of the program stands on the screen, as the X server
has it: prints "ID X Y WIDTH HEIGHT SCREEN_WIDTH SCREEN_HEIGHT" for the newest
viewable window whose title starts with the given text, the rectangle being
its frame (the window manager's decorations included, where there is one).
Exits 1 when no such window is shown."""
import sys

from Xlib import X, Xatom, display


def title_of(screen, window):
    try:
        name = window.get_full_property(screen.intern_atom("_NET_WM_NAME"),
                                        screen.intern_atom("UTF8_STRING"))
        if name is not None:
            return name.value.decode("utf-8", "replace")
        name = window.get_wm_name()
    except Exception:
        return None
    if isinstance(name, bytes):
        name = name.decode("utf-8", "replace")
    return name


def shown_windows(screen, window, title):
    """Viewable client windows titled `title...`, in stacking order."""
    try:
        children = window.query_tree().children
    except Exception:
        return
    for child in children:
        name = title_of(screen, child)
        try:
            viewable = child.get_attributes().map_state == X.IsViewable
        except Exception:
            viewable = False
        if name is not None and name.startswith(title) and viewable:
            yield child
        yield from shown_windows(screen, child, title)


def frame_extents(screen, window):
    """Left, right, top and bottom of the decorations around `window`."""
    extents = window.get_full_property(screen.intern_atom("_NET_FRAME_EXTENTS"),
                                       Xatom.CARDINAL)
    if extents is None or len(extents.value) != 4:
        return 0, 0, 0, 0
    return tuple(extents.value)


def main():
    screen = display.Display()
    root = screen.screen().root
    found = list(shown_windows(screen, root, sys.argv[1]))
    if not found:
        raise SystemExit(1)
    window = found[-1]
    geometry = window.get_geometry()
    origin = window.translate_coords(root, 0, 0)
    x, y = -origin.x, -origin.y
    left, right, top, bottom = frame_extents(screen, window)
    print(window.id, x - left, y - top, geometry.width + left + right,
          geometry.height + top + bottom, root.get_geometry().width,
          root.get_geometry().height)


if __name__ == "__main__":
    main()
