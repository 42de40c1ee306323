#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace brindle {

// What a file's first bytes say it is, for a look inside: nothing libarchive
// reads, an archive of members, or one compressed file (gzip, bzip2, xz,
// zstd, lz4, lzip, compress), which holds either an archive or one file of
// its own. Told by the bytes only, never by the name.
enum class ArchiveKind { None, Container, Compressed };

namespace archive_sniff {

// The bytes at the start enough for every format told here but ISO 9660,
// whose mark lies at kIsoMarkOffset.
constexpr quint64 kHeadBytes = 512;
constexpr quint64 kIsoMarkOffset = 32769;
// The smallest file any of them can be (an empty bzip2 stream: 14 bytes).
constexpr quint64 kSmallestArchive = 14;

// The kind that `head` (the first bytes, up to kHeadBytes) and `isoMark`
// (the 5 bytes at kIsoMarkOffset, empty when the file is shorter) tell.
ArchiveKind kindOf(QByteArrayView head, QByteArrayView isoMark = {});
// The same, of bytes held whole.
ArchiveKind kindOfBytes(QByteArrayView bytes);
// The same, of an open file of `size` bytes, read with pread (None when the
// reads fail).
ArchiveKind kindOfFile(int fd, quint64 size);

} // namespace archive_sniff

} // namespace brindle
