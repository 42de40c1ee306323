#!/usr/bin/python3
# A file system of one file, sample.com, that keeps growing while it is read:
# it says it holds the bytes of CONTENT_FILE, yet each time it is opened it
# gives one byte more than the last time. Serves MOUNT_POINT in the
# foreground until it is ended (SIGTERM unmounts it).
#   growing_file_fs.py MOUNT_POINT CONTENT_FILE
import errno
import stat
import sys

from fusepy import FUSE, FuseOSError, Operations


class GrowingFile(Operations):
    def __init__(self, content):
        self.content = content
        self.opens = 0

    def getattr(self, path, fh=None):
        if path == '/':
            return {'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2}
        if path == '/sample.com':
            return {'st_mode': stat.S_IFREG | 0o644, 'st_nlink': 1,
                    'st_size': len(self.content)}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return ['.', '..', 'sample.com']

    def open(self, path, flags):
        self.opens += 1
        return self.opens

    def read(self, path, size, offset, fh):
        data = self.content + b'+' * fh
        return data[offset:offset + size]


with open(sys.argv[2], 'rb') as content_file:
    served = GrowingFile(content_file.read())
# Direct reads, so that the kernel hands on what is read rather than cutting
# it at the size it was told; no attributes cached.
FUSE(served, sys.argv[1], foreground=True, nothreads=True, ro=True, direct_io=True,
     attr_timeout=0, entry_timeout=0)
