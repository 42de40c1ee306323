#!/usr/bin/python3
"""Drives the running program through its accessibility tree: scans, ticks
the first report row, asks to delete it everywhere, confirms, and deletes
every instance found. Given a path ending, opens the quarantine from the
removal window and restores the kept file whose original path ends so."""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from read_main_page import find_app, walk, press, seconds  # noqa: E402


def named(app, role, name=None, prefix=None):
    for node in walk(app):
        try:
            if node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if prefix is not None and not (node.name or "").startswith(prefix):
                continue
            return node
        except Exception:
            continue
    return None


def window_named(app, title):
    """The top-level window of the program with that title, whatever its role."""
    for index in range(app.childCount):
        try:
            window = app.getChildAtIndex(index)
            if window is not None and window.name == title:
                return window
        except Exception:
            continue
    return None


def wait_for(what, probe, timeout=120):
    deadline = time.time() + seconds(timeout)
    while time.time() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.3)
    raise SystemExit(f"timed out waiting for {what}")


def dump(app):
    for node in walk(app):
        try:
            if node.getRoleName() in ("label", "push button", "list item", "table cell"):
                print(node.getRoleName(), repr(node.name), file=sys.stderr)
        except Exception:
            pass


def label_text(app, text):
    return lambda: named(app, "label", name=text)


def press_when_there(app, name, timeout=60):
    wait_for(f"button {name!r}", lambda: named(app, "push button", name=name), timeout)
    if not press(app, name):
        raise SystemExit(f"could not press {name!r}")


def cell_where(app, matches):
    """A probe for the first table cell or tree item whose name matches."""
    def probe():
        for node in walk(app):
            try:
                if node.getRoleName() in ("table cell", "tree item") and matches(node.name or ""):
                    return node
            except Exception:
                continue
        return None
    return probe


def tick_first_row(app, file_name):
    cell = cell_where(app, lambda name: name.lower() == file_name.lower())
    try:
        row = wait_for(f"report row {file_name!r}", cell, 60)
    except SystemExit:
        dump(app)
        raise
    # Click the row's check box, as a user does.
    extents = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(extents.x + 12, extents.y + extents.height // 2)


def click(x, y):
    from Xlib import X, display
    from Xlib.ext import xtest
    screen = display.Display()
    xtest.fake_input(screen, X.MotionNotify, x=x, y=y)
    screen.sync()
    time.sleep(0.2)
    xtest.fake_input(screen, X.ButtonPress, 1)
    xtest.fake_input(screen, X.ButtonRelease, 1)
    screen.sync()
    time.sleep(0.3)


def screenshot(name):
    """Keeps a picture of the screen when BRINDLE_SCREENSHOTS names a folder."""
    folder = os.environ.get("BRINDLE_SCREENSHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")],
                       check=False)


def main():
    app_name, detected = sys.argv[1], sys.argv[2]
    app = find_app(app_name, 60)
    press_when_there(app, "Start Scan")
    tick_first_row(app, detected)
    screenshot("scan_page")
    press_when_there(app, "Delete Checked Problem('s)")
    press_when_there(app, "Press OK")
    try:
        wait_for("the search", label_text(app, "ALL instances found, ready for deletion process."),
                 180)
    except SystemExit:
        dump(app)
        raise
    screenshot("removal_window")
    press_when_there(app, "Delete ALL Infections")
    press_when_there(app, "Yes")  # the question "Deleting Detected Files"
    wait_for("the search after deleting",
             label_text(app, "All instances of selected problem have been deleted.  :)"), 180)
    print("deleted")
    if len(sys.argv) > 3:
        restore(app, sys.argv[3])


def restore(app, path_ending):
    press_when_there(app, "Open the Quarantine")

    kept_row = cell_where(app, lambda name: name.endswith(path_ending))
    try:
        row = wait_for(f"kept file {path_ending!r}", kept_row, 60)
    except SystemExit:
        dump(app)
        raise
    extents = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    click(extents.x + extents.width // 2, extents.y + extents.height // 2)
    screenshot("quarantine_window")
    press_when_there(app, "Restore")
    wait_for("the restore", lambda: named(app, "label", prefix="Restored to "), 60)
    print("restored")
    # Then the offer to keep the next scan from reporting it again: taken,
    # the ignore window opens with the name at the end of its list.
    wait_for("the ignore list offer",
             lambda: named(app, "label", prefix="Add ") or named(app, "push button", name="Yes"),
             60)
    screenshot("ignore_offer")
    press_when_there(app, "Yes")
    wait_for("the ignore window", lambda: window_named(app, "Brindle  Antivirus Ignore List"), 60)
    screenshot("ignore_window_after_restore")
    print("offered to the ignore list")


if __name__ == "__main__":
    main()
