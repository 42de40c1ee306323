#include "archive/archive_sniff.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace brindle::archive_sniff {

namespace {

struct Mark {
    qsizetype offset;
    QByteArrayView bytes;
    ArchiveKind kind;
};

using namespace Qt::StringLiterals;

// Each format's mark where its own documentation puts it.
const std::array kMarks{
    Mark{0, "PK\x03\x04"_ba, ArchiveKind::Container},         // zip
    Mark{0, "PK\x05\x06"_ba, ArchiveKind::Container},         // empty zip
    Mark{0, "PK\x07\x08"_ba, ArchiveKind::Container},         // spanned zip
    Mark{0, "7z\xbc\xaf\x27\x1c"_ba, ArchiveKind::Container}, // 7-Zip
    Mark{0, "Rar!\x1a\x07"_ba, ArchiveKind::Container},       // RAR 4 and 5
    Mark{0, "MSCF\0\0\0\0"_ba, ArchiveKind::Container},       // cabinet
    Mark{0, "xar!"_ba, ArchiveKind::Container},               // xar
    Mark{0, "!<arch>\n"_ba, ArchiveKind::Container},          // ar
    Mark{0, "070707"_ba, ArchiveKind::Container},             // cpio, odc
    Mark{0, "070701"_ba, ArchiveKind::Container},             // cpio, newc
    Mark{0, "070702"_ba, ArchiveKind::Container},             // cpio, newc with sums
    Mark{257, "ustar"_ba, ArchiveKind::Container},            // tar (POSIX and GNU)
    Mark{0, "\x1f\x8b\x08"_ba, ArchiveKind::Compressed},      // gzip (deflate, its one method)
    Mark{0,
         "\xfd"
         "7zXZ\0"_ba,
         ArchiveKind::Compressed},                           // xz
    Mark{0, "\x28\xb5\x2f\xfd"_ba, ArchiveKind::Compressed}, // zstd
    Mark{0, "\x04\x22\x4d\x18"_ba, ArchiveKind::Compressed}, // lz4
    Mark{0, "\x02\x21\x4c\x18"_ba, ArchiveKind::Compressed}, // lz4, legacy frame
    Mark{0, "LZIP"_ba, ArchiveKind::Compressed},             // lzip
};

bool hasAt(QByteArrayView bytes, qsizetype offset, QByteArrayView mark)
{
    return bytes.size() >= offset + mark.size() && bytes.sliced(offset, mark.size()) == mark;
}

// bzip2: "BZh", the block size digit, then a block's or the end's mark.
bool isBzip2(QByteArrayView head)
{
    return head.size() >= 10 && head.startsWith("BZh") && head[3] >= '1' && head[3] <= '9' &&
           (hasAt(head, 4, "\x31\x41\x59\x26\x53\x59"_ba) ||
            hasAt(head, 4, "\x17\x72\x45\x38\x50\x90"_ba));
}

// Binary cpio: two bytes of mark are too few alone (one file in some 30,000
// starts so by chance), so the first header's name must be there too: its
// length at byte 20, in the mark's byte order, and the name after the 26
// bytes of header, ending in its one NUL.
bool isBinaryCpio(QByteArrayView head)
{
    if (head.size() < 28)
        return false;
    const auto byte = [&head](qsizetype at) { return int(static_cast<unsigned char>(head[at])); };
    bool littleEndian = false;
    if (byte(0) == 0xc7 && byte(1) == 0x71)
        littleEndian = true;
    else if (!(byte(0) == 0x71 && byte(1) == 0xc7))
        return false;
    const qsizetype nameSize =
        littleEndian ? (byte(20) | byte(21) << 8) : (byte(20) << 8 | byte(21));
    if (nameSize < 2 || 26 + nameSize > head.size())
        return false;
    const QByteArrayView name = head.sliced(26, nameSize);
    return name.indexOf('\0') == nameSize - 1;
}

// compress: its third byte holds the largest code width, 9 to 16 bits, and
// two bits that are always clear.
bool isCompress(QByteArrayView head)
{
    if (head.size() < 3 || !head.startsWith("\x1f\x9d"_ba))
        return false;
    const auto flags = static_cast<unsigned char>(head[2]);
    return (flags & 0x60) == 0 && (flags & 0x1f) >= 9 && (flags & 0x1f) <= 16;
}

// LHA: the method, as "-lh5-", at the third byte of the first header.
bool isLha(QByteArrayView head)
{
    if (head.size() < 21 || head[2] != '-' || head[6] != '-' || head[3] != 'l')
        return false;
    return head[4] == 'h' || head[4] == 'z';
}

bool readAt(int fd, quint64 offset, char *buffer, qsizetype bytes, qsizetype &got)
{
    got = 0;
    while (got < bytes) {
        const ssize_t read =
            ::pread(fd, buffer + got, std::size_t(bytes - got), off_t(offset) + got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            break;
        got += read;
    }
    return true;
}

} // namespace

ArchiveKind kindOf(QByteArrayView head, QByteArrayView isoMark)
{
    for (const Mark &mark : kMarks) {
        if (hasAt(head, mark.offset, mark.bytes))
            return mark.kind;
    }
    if (isBzip2(head) || isCompress(head))
        return ArchiveKind::Compressed;
    if (isBinaryCpio(head))
        return ArchiveKind::Container;
    if (isLha(head) || isoMark == "CD001"_ba)
        return ArchiveKind::Container;
    return ArchiveKind::None;
}

ArchiveKind kindOfBytes(QByteArrayView bytes)
{
    const QByteArrayView isoMark = qsizetype(kIsoMarkOffset) + 5 <= bytes.size()
                                       ? bytes.sliced(kIsoMarkOffset, 5)
                                       : QByteArrayView();
    return kindOf(bytes.first(std::min(bytes.size(), qsizetype(kHeadBytes))), isoMark);
}

ArchiveKind kindOfFile(int fd, quint64 size)
{
    if (size < kSmallestArchive)
        return ArchiveKind::None;
    std::array<char, kHeadBytes> head{};
    qsizetype got = 0;
    if (!readAt(fd, 0, head.data(), qsizetype(head.size()), got))
        return ArchiveKind::None;
    const ArchiveKind kind = kindOf(QByteArrayView(head.data(), got));
    if (kind != ArchiveKind::None || size < kIsoMarkOffset + 5)
        return kind;
    std::array<char, 5> isoMark{};
    if (!readAt(fd, kIsoMarkOffset, isoMark.data(), 5, got) || got != 5)
        return ArchiveKind::None;
    return kindOf(QByteArrayView(head.data(), qsizetype(head.size())),
                  QByteArrayView(isoMark.data(), 5));
}

} // namespace brindle::archive_sniff
