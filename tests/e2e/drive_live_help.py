#!/usr/bin/python3
"""Opens Live Help in the running program through the accessibility tree,
joins the chat server on the given port as NICK, sends one message and prints
what the chat window then shows: the users online and the conversation."""
import sys
import time

import pyatspi

from read_main_page import find_app, press, walk


def find(app, role, name, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        for node in walk(app):
            try:
                if node.getRoleName() == role and node.name == name:
                    return node
            except Exception:
                continue
        time.sleep(0.2)
    raise SystemExit(f"no {role} named {name!r}")


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def set_text(node, value):
    editable = node.queryEditableText()
    editable.setTextContents(value)


def wait_for(predicate, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def list_items(node):
    return [child.name for child in node if child is not None]


def main():
    app_name, port, nickname, message = sys.argv[1:5]
    app = find_app(app_name, 30)
    if not press(app, "Live Help"):
        raise SystemExit("no Live Help button")
    set_text(find(app, "text", "Server:"), "127.0.0.1")
    set_text(find(app, "text", "Port:"), port)
    set_text(find(app, "text", "Nickname:"), nickname)
    if not press(app, "Connect »"):
        raise SystemExit("no Connect button")
    users = find(app, "list", "Users Online:")
    wait_for(lambda: nickname in list_items(users))
    set_text(find(app, "text", "Message"), message)
    press(app, "Send Message")
    conversation = find(app, "text", "Conversation")
    wait_for(lambda: f"{nickname}: {message}" in text_of(conversation))
    print("users\t" + "|".join(list_items(users)))
    for line in text_of(conversation).splitlines():
        print("line\t" + line)


if __name__ == "__main__":
    main()
