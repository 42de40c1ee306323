#!/usr/bin/python3
"""Reads the running program's main window through the accessibility tree
(AT-SPI), the way a screen reader sees it, and presses a button by its name."""
import os
import subprocess
import sys
import time

import pyatspi


def seconds(base):
    """A deadline of `base` seconds for something the program does, scaled by
    BRINDLE_TEST_TIME_SCALE as the unit tests' deadlines are. Every wait ends
    as soon as its event has happened; the deadline only bounds a wait for an
    event that never comes."""
    try:
        scale = int(os.environ.get("BRINDLE_TEST_TIME_SCALE", "1"))
    except ValueError:
        scale = 1
    return base * max(scale, 1)


def find_app(name, timeout):
    deadline = time.time() + seconds(timeout)
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    names = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
    raise SystemExit(f"no application named {name!r} on the accessibility bus (found {names})")


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def texts_of(app):
    found = []
    for node in walk(app):
        try:
            role = node.getRoleName()
        except Exception:
            continue
        if role in ("label", "push button", "text"):
            name = node.name or ""
            if not name and role == "text":
                try:
                    text = node.queryText()
                    name = text.getText(0, text.characterCount)
                except Exception:
                    name = ""
            found.append((role, name))
    return found


def text_box(app, box_name):
    """The text interface of the text box whose accessible name is box_name, or None."""
    for node in walk(app):
        try:
            if node.getRoleName() == "text" and node.name == box_name:
                return node.queryText()
        except Exception:
            continue
    return None


def text_of_box(app, box_name):
    """The whole text of the text box whose accessible name is box_name, or None."""
    text = text_box(app, box_name)
    return None if text is None else text.getText(0, text.characterCount)


def press(app, button_name):
    for node in walk(app):
        try:
            if node.getRoleName() == "push button" and node.name == button_name:
                action = node.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) in ("Press", "press", "click"):
                        action.doAction(i)
                        return True
                action.doAction(0)
                return True
        except Exception:
            continue
    return False


def click_cell(app, cell_text, at_check_box=False):
    """Clicks the middle of the first table cell that shows cell_text, with
    the pointer, as a user picks a row; or its check box, at the cell's left,
    as a user ticks it."""
    for node in walk(app):
        try:
            if node.getRoleName() == "table cell" and node.name == cell_text:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                x = box.x + 12 if at_check_box else box.x + box.width // 2
                subprocess.run(["xdotool", "mousemove", str(x),
                                str(box.y + box.height // 2), "click", "1"], check=True)
                return True
        except Exception:
            continue
    return False


def cell_checked(app, cell_text):
    for node in walk(app):
        try:
            if node.getRoleName() == "table cell" and node.name == cell_text:
                return node.getState().contains(pyatspi.STATE_CHECKED)
        except Exception:
            continue
    return False


def cell_texts(app):
    """The texts of the table cells, in the order of the tree (row by row)."""
    found = []
    for node in walk(app):
        try:
            if node.getRoleName() == "table cell":
                found.append(node.name or "")
        except Exception:
            continue
    return found


def show_end(app, box_name):
    """Puts the caret of the text box of that name at the start of its last
    line, which scrolls its last lines into view from their beginning."""
    text = text_box(app, box_name)
    if text is None:
        return False
    content = text.getText(0, text.characterCount)
    return text.setCaretOffset(content.rfind("\n") + 1)


def main():
    app_name, command = sys.argv[1], sys.argv[2]
    app = find_app(app_name, 60)
    if command == "dump":
        # Wait until start-up has filled the information lines.
        deadline = time.time() + seconds(60)
        while time.time() < deadline:
            texts = texts_of(app)
            if any(name.startswith("Protecting you against:") for _, name in texts):
                break
            time.sleep(0.3)
        for role, name in texts:
            print(f"{role}\t{name}")
    elif command == "wait":
        # Waits until some label or text shows the given words.
        deadline = time.time() + seconds(float(sys.argv[4]) if len(sys.argv) > 4 else 60)
        while time.time() < deadline:
            if any(sys.argv[3] in name for _, name in texts_of(app)):
                return
            time.sleep(0.3)
        raise SystemExit(f"nothing showed {sys.argv[3]!r}")
    elif command == "waittext":
        # Waits until the text box of that name holds the given words, then prints its text.
        box, words = sys.argv[3], sys.argv[4]
        deadline = time.time() + (float(sys.argv[5]) if len(sys.argv) > 5 else 30)
        text = None
        while time.time() < deadline:
            text = text_of_box(app, box)
            if text is not None and words in text:
                print(text)
                return
            time.sleep(0.3)
        raise SystemExit(f"the text box {box!r} never showed {words!r}; it holds {text!r}")
    elif command == "press":
        # The button may belong to a window that an earlier press opens: an
        # accessible press clicks a moment later, so wait for it to appear.
        deadline = time.time() + seconds(30)
        while not press(app, sys.argv[3]):
            if time.time() >= deadline:
                raise SystemExit(f"no button named {sys.argv[3]!r}")
            time.sleep(0.2)
    elif command == "cells":
        # Waits until a table cell shows the given text, then prints every cell's text.
        deadline = time.time() + seconds(float(sys.argv[4]) if len(sys.argv) > 4 else 60)
        while True:
            cells = cell_texts(app)
            if sys.argv[3] in cells:
                print("\n".join(cells))
                return
            if time.time() >= deadline:
                raise SystemExit(f"no table cell showed {sys.argv[3]!r}; the cells: {cells!r}")
            time.sleep(0.3)
    elif command == "click-cell":
        if not click_cell(app, sys.argv[3]):
            raise SystemExit(f"no table cell showing {sys.argv[3]!r}")
    elif command == "tick-cell":
        # A click lost on a loaded machine is given again, as a user would,
        # until the row shows its tick.
        deadline = time.time() + seconds(30)
        while not cell_checked(app, sys.argv[3]):
            if time.time() > deadline:
                raise SystemExit(f"the row of {sys.argv[3]!r} was not ticked")
            if not click_cell(app, sys.argv[3], at_check_box=True):
                raise SystemExit(f"no table cell showing {sys.argv[3]!r}")
            time.sleep(1)
    elif command == "show-end":
        if not show_end(app, sys.argv[3]):
            raise SystemExit(f"no text box named {sys.argv[3]!r} to scroll")
    else:
        raise SystemExit("usage: read_main_page.py APP dump|press NAME|wait TEXT [SECONDS]"
                         "|waittext BOX TEXT [SECONDS]|cells TEXT [SECONDS]|click-cell TEXT"
                         "|show-end BOX")


if __name__ == "__main__":
    main()
