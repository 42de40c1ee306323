#!/usr/bin/env python3
"""Writes the hostile archives of tst_archive_walk into the folder given."""
import gzip
import io
import os
import struct
import sys
import zipfile

out = sys.argv[1]
sample = b"a member that the test looks for\n" * 4


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def zip_of(members, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in members:
            z.writestr(name, data)
    return buffer.getvalue()


# A bomb: 64 MiB of zeros in a zip of some 64 KiB.
write("bomb.zip", zip_of([("zeros.bin", bytes(64 << 20))]))

# A nest 21 deep: a zip in a zip ..., the sample at the bottom.
nested = zip_of([("dir/sample.txt", sample)])
for level in range(19):
    nested = zip_of([("level%d" % level, nested)])
write("nest.zip", zip_of([("nest", nested)]))

# A corrupt one: the sample's zip with the middle of its data overwritten.
whole = bytearray(zip_of([("dir/sample.txt", sample * 64), ("after.txt", sample)]))
whole[60:200] = b"\xff" * 140
write("corrupt.zip", bytes(whole))

# A member lying about its size: its headers say 100 bytes, it holds 3 MiB.
liar = bytearray(zip_of([("liar.bin", os.urandom(3 << 20))], zipfile.ZIP_STORED))
struct.pack_into("<II", liar, 18, 100, 100)  # local header: sizes
central = liar.rfind(b"PK\x01\x02")
struct.pack_into("<II", liar, central + 20, 100, 100)
write("liar.zip", bytes(liar))

# Many members: 10,050 empty files.
write("many.zip", zip_of([("m%05d" % i, b"") for i in range(10050)], zipfile.ZIP_STORED))

# The sample encrypted the old zip way: the flag alone tells it.
plain = bytearray(zip_of([("secret/sample.txt", sample)], zipfile.ZIP_STORED))
struct.pack_into("<H", plain, 6, 1)
central = plain.rfind(b"PK\x01\x02")
struct.pack_into("<H", plain, central + 8, 1)
write("encrypted.zip", bytes(plain))

# The sample alone, gzip-compressed, and in a tar in a zip.
write("sample.txt.gz", gzip.compress(sample))
write("sample.txt", sample)
