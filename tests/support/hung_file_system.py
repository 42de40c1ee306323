#!/usr/bin/python3
"""A FUSE file system that hangs, as a dead network server does, for the tests
of what a stop and an exit wait for.

    hung_file_system.py MOUNT_POINT HANG LIFETIME_SECONDS

It serves one folder, "stuck", holding "stuck.exe" (HANG_SIZE bytes), beside
a file "free.exe". HANG says which call never answers: "read" (reading
stuck.exe), "readdir" (listing stuck) or "getattr" (looking at stuck.exe);
"read-large" is "read" with stuck.exe of LARGE_HANG_SIZE bytes and, beside
it in stuck, "beside.exe" of that size too, whose reads answer.
Every other call answers at once. When a hanging call begins it prints
"hung <call>" on standard output; the call is answered only when the server
ends. It prints "ready" once mounted. The server ends by itself after
LIFETIME_SECONDS, or as soon as its standard input closes (the test ended,
whichever way), and unmounts what it mounted.
"""
import errno
import os
import stat
import sys
import threading
import time

import fusepy

HANG_SIZE = 4099
LARGE_HANG_SIZE = 2 * 1024 * 1024 + 1
FREE_CONTENT = b"free\n"


class HungFileSystem(fusepy.Operations):
    def __init__(self, hang, ending):
        self.hang = hang
        self.ending = ending
        self.told = threading.Lock()
        self.size = LARGE_HANG_SIZE if hang == "read-large" else HANG_SIZE
        self.stuck = ["stuck.exe", "beside.exe"] if hang == "read-large" else ["stuck.exe"]

    def init(self, path):
        with self.told:
            sys.stdout.write("ready\n")
            sys.stdout.flush()

    def _hang(self, call):
        with self.told:
            sys.stdout.write(f"hung {call}\n")
            sys.stdout.flush()
        self.ending.wait()
        raise fusepy.FuseOSError(errno.EIO)

    def getattr(self, path, fh=None):
        now = time.time()
        base = {"st_atime": now, "st_mtime": now, "st_ctime": now, "st_nlink": 1}
        if path in ("/", "/stuck"):
            return dict(base, st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path == "/stuck/stuck.exe":
            if self.hang == "getattr":
                self._hang("getattr")
            return dict(base, st_mode=stat.S_IFREG | 0o644, st_size=self.size)
        if path == "/stuck/beside.exe" and "beside.exe" in self.stuck:
            return dict(base, st_mode=stat.S_IFREG | 0o644, st_size=self.size)
        if path == "/free.exe":
            return dict(base, st_mode=stat.S_IFREG | 0o644, st_size=len(FREE_CONTENT))
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        if path == "/":
            return [".", "..", "free.exe", "stuck"]
        if path == "/stuck":
            if self.hang == "readdir":
                self._hang("readdir")
            return [".", ".."] + self.stuck
        raise fusepy.FuseOSError(errno.ENOENT)

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        if path.startswith("/stuck/"):
            if path == "/stuck/stuck.exe" and self.hang in ("read", "read-large"):
                self._hang(self.hang)
            return b"\0" * max(0, min(size, self.size - offset))
        return FREE_CONTENT[offset:offset + size]


def main():
    mount_point, hang, lifetime = sys.argv[1], sys.argv[2], float(sys.argv[3])
    ending = threading.Event()

    def end():
        ending.set()
        # A lazy unmount, as a caller may still hold a file of it open; the
        # server's end then fails whatever call still waits.
        os.system(f"umount -l '{mount_point}' 2>/dev/null || fusermount -u -z '{mount_point}'")
        os._exit(0)

    def end_with_input():
        sys.stdin.read()
        end()

    threading.Thread(target=end_with_input, daemon=True).start()
    threading.Timer(lifetime, end).start()
    # Threads, so that every other call is answered while one hangs; direct
    # reads, so that every read reaches the server rather than waiting in the
    # kernel behind the one that hangs.
    fusepy.FUSE(HungFileSystem(hang, ending), mount_point, foreground=True, nothreads=False,
                ro=True, direct_io=True)
    ending.set()
    os._exit(0)


if __name__ == "__main__":
    main()
