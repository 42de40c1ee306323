#!/usr/bin/python3
"""Holds one TCP connection to each address given, both ends in this process,
until a file appears; then says for each whether it still carries data:
    hold_loopback.py REPORT_TRIGGER ADDRESS...
An IPv4 address written ::ffff:a.b.c.d is reached over an IPv6 socket. Prints
"ready" once every connection is up, then "ADDRESS open" or "ADDRESS ended"
for each when REPORT_TRIGGER exists."""
import os
import socket
import sys
import time

trigger, addresses = sys.argv[1], sys.argv[2:]
held = {}
for address in addresses:
    mapped = address.startswith("::ffff:")
    listen_at = address[len("::ffff:"):] if mapped else address
    family = socket.AF_INET6 if ":" in listen_at else socket.AF_INET
    listener = socket.socket(family, socket.SOCK_STREAM)
    listener.bind((listen_at, 0))
    listener.listen(1)
    client_family = socket.AF_INET6 if mapped else family
    client = socket.socket(client_family, socket.SOCK_STREAM)
    client.connect((address, listener.getsockname()[1]))
    server, _ = listener.accept()
    held[address] = (listener, client, server)
print("ready", flush=True)

# The test makes the file once the program has done its work.
while not os.path.exists(trigger):
    time.sleep(0.2)
for address, (_, client, server) in held.items():
    try:
        client.sendall(b"ping")
        server.settimeout(10)
        still = server.recv(4) == b"ping"
    except OSError:
        still = False
    print(address, "open" if still else "ended", flush=True)
