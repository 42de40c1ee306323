#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace brindle {

// How far a look inside one archive goes. Every bound is there so that no
// archive, however it was made, costs more than a stated amount of memory and
// time: a member larger than kMemberBytes is not read (25 MiB, as clamscan's
// default), nor more than kTotalBytes expanded from one file in all (100 MiB),
// nor archives nested deeper than kDepth (17), nor more than kMembers members
// (10,000); and once more than kBombFloorBytes have come out of a file, the
// look ends when they are more than kBombRatio times the file's own size (a
// bomb: 42.zip reaches it after 16 MiB). Reaching a bound is no detection.
struct ArchiveBounds {
    static constexpr quint64 kMemberBytes = quint64(25) << 20;
    static constexpr quint64 kTotalBytes = quint64(100) << 20;
    static constexpr int kDepth = 17;
    static constexpr int kMembers = 10000;
    static constexpr quint64 kBombRatio = 100;
    static constexpr quint64 kBombFloorBytes = quint64(16) << 20;

    quint64 memberBytes = kMemberBytes;
    quint64 totalBytes = kTotalBytes;
    int depth = kDepth;
    int members = kMembers;
    quint64 bombRatio = kBombRatio;
    quint64 bombFloorBytes = kBombFloorBytes;
};

// Why a look inside an archive did not go through all of it.
enum class ArchiveShortfall {
    None,
    MemberTooLarge, // a member larger than the member bound (or lying about its size)
    TotalTooLarge,  // the bytes expanded from the file in all
    TooDeep,        // an archive nested deeper than the depth bound
    TooManyMembers,
    Bomb,      // far more bytes came out than went in
    Encrypted, // a member that cannot be read without its password
    Damaged,   // libarchive could not read on
};

// The words of a shortfall for a status line, with the member it concerns
// (empty: the archive as a whole).
QString shortfallReason(ArchiveShortfall shortfall, const QString &member,
                        const ArchiveBounds &bounds = {});

// The text joining an archive and the members within it ("a.zip » b.tar » c").
inline const char *memberSeparator()
{
    return " \xc2\xbb ";
}

} // namespace brindle
