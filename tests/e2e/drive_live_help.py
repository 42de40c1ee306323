#!/usr/bin/python3
"""Opens Live Help in the running program through the accessibility tree and
joins the chat server on the given port as NICK, while a second client on a
plain socket ("staff") is in the room. The window sends a message, staff
answers and leaves. Prints the bytes staff received and what the chat window
shows: the users online and the conversation."""
import socket
import sys
import time

import pyatspi

from read_main_page import find_app, press, seconds, walk


def find(app, role, name, timeout=30):
    deadline = time.time() + seconds(timeout)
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


def wait_for(predicate, timeout=30):
    deadline = time.time() + seconds(timeout)
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return False


def list_items(node):
    return [child.name for child in node if child is not None]


def receive_until(sock, expected, timeout=30):
    sock.settimeout(0.2)
    got = b""
    deadline = time.time() + seconds(timeout)
    while time.time() < deadline and not got.endswith(expected):
        try:
            chunk = sock.recv(4096)
        except socket.timeout:
            continue
        if not chunk:
            break
        got += chunk
    return got


def main():
    app_name, port, nickname, message = sys.argv[1:5]
    staff = socket.create_connection(("127.0.0.1", int(port)))
    staff.sendall(b"CON\x02staff\x04")
    staff_got = receive_until(staff, b"LST\x02staff\r\n\x04")
    app = find_app(app_name, 60)
    if not press(app, "Live Help"):
        raise SystemExit("no Live Help button")
    set_text(find(app, "text", "Server:"), "127.0.0.1")
    set_text(find(app, "text", "Port:"), port)
    set_text(find(app, "text", "Nickname:"), nickname)
    if not press(app, "Connect »"):
        raise SystemExit("no Connect button")
    users = find(app, "list", "Users Online:")
    wait_for(lambda: nickname in list_items(users))
    print("users while both are in\t" + "|".join(list_items(users)))
    set_text(find(app, "text", "Message"), message)
    press(app, "Send Message")
    relayed = f"MSG\x02{nickname}\x02{message}\x04".encode("cp1252")
    staff_got += receive_until(staff, relayed)
    print("staff received\t" + repr(staff_got))
    staff.sendall(b"MSG\x02staff\x02welcome\x04" + b"4:00:00 PM")
    conversation = find(app, "text", "Conversation")
    wait_for(lambda: "staff: welcome" in text_of(conversation))
    staff.close()
    wait_for(lambda: "staff has left the room." in text_of(conversation))
    wait_for(lambda: list_items(users) == [nickname])
    print("users\t" + "|".join(list_items(users)))
    for line in text_of(conversation).splitlines():
        print("line\t" + line)


if __name__ == "__main__":
    main()
