#!/usr/bin/env python3
"""Holds N TCP connections open on loopback until it is killed:
    hold_connections.py N ADDRESS
ADDRESS is an IPv4 address of 127/8 or the IPv6 loopback ::1. Prints "ready"
once every connection is accepted. Both ends of each connection live in this
process, so it needs 2 N + a few descriptors."""
import resource
import signal
import socket
import sys

count, address = int(sys.argv[1]), sys.argv[2]
family = socket.AF_INET6 if ":" in address else socket.AF_INET
need = 2 * count + 64
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
if soft < need:
    if hard != resource.RLIM_INFINITY and hard < need:
        sys.exit(f"hold_connections: {need} descriptors needed, the limit is {hard}")
    resource.setrlimit(resource.RLIMIT_NOFILE, (need, hard))

listener = socket.socket(family, socket.SOCK_STREAM)
listener.bind((address, 0))
listener.listen(4096)
port = listener.getsockname()[1]
held = []
for _ in range(count):
    client = socket.create_connection((address, port))
    server, _ = listener.accept()
    held += [client, server]
print("ready", flush=True)
signal.pause()
