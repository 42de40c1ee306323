#pragma once

#include "archive/archive_bounds.h"
#include "archive/archive_sniff.h"

#include <QByteArray>
#include <QByteArrayList>

#include <atomic>
#include <functional>

struct archive;

namespace brindle {

// One member met inside an archive: its path from the outermost archive in
// (one name a level: "inner.zip", then "dir/evil.exe"), and its content when
// it was read (not when it is encrypted or past the member bound).
struct ArchiveMember {
    QByteArrayList path;
    QByteArrayView content;
    bool contentRead = false;

    // The member's own name, its last path element's last part.
    QByteArray bareName() const;
    // The path as one text: "inner.zip » dir/evil.exe".
    QByteArray pathText() const;
};

// How a walk ended: whether the visitor stopped it (it found what it looked
// for), the first bound it reached with the member concerned, and how many
// bytes came out in all.
struct ArchiveWalkEnd {
    bool visitorStopped = false;
    bool stopRequested = false;
    ArchiveShortfall shortfall = ArchiveShortfall::None;
    QByteArray shortfallMember;
    quint64 bytesExpanded = 0;
    int members = 0;
};

// Walks the members of an archive with libarchive, member by member, nested
// archives too (a member whose first bytes tell an archive is given to the
// visitor itself and then walked), within the bounds. A member is read into
// memory (never more than the member bound: a member's header is not trusted
// for its size), so that what a walk holds at once is bounded by the total
// bound. Nothing is written anywhere: links, devices and paths inside the
// archive are names only.
class ArchiveWalk {
public:
    // Whether to walk on (false: the visitor has what it looked for).
    using Visitor = std::function<bool(const ArchiveMember &member)>;

    ArchiveWalk(const std::atomic<bool> &stop, ArchiveBounds bounds = {});

    // The open regular file `fd` of `size` bytes, whose first bytes told
    // `kind`; `name` is its name, which a single compressed file's member is
    // named after (without its last suffix).
    ArchiveWalkEnd walkFile(int fd, quint64 size, ArchiveKind kind, QByteArrayView name,
                            const Visitor &visitor);
    // The same of an archive held in memory.
    ArchiveWalkEnd walkBytes(QByteArrayView bytes, ArchiveKind kind, QByteArrayView name,
                             const Visitor &visitor);

private:
    struct Level {
        QByteArrayList path;
        QByteArrayView name;
        ArchiveKind kind;
        int depth;
    };
    bool walkOpened(struct archive *reader, const Level &level, const Visitor &visitor);
    bool readMember(struct archive *reader, const Level &level, QByteArrayList path,
                    const Visitor &visitor);
    int readContent(struct archive *reader, const QByteArrayList &path, QByteArray &content);
    void reach(ArchiveShortfall shortfall, const QByteArrayList &path);
    bool pastBombRatio() const;

    const std::atomic<bool> &m_stop;
    const ArchiveBounds m_bounds;
    quint64 m_fileSize = 0;
    ArchiveWalkEnd m_end;
};

} // namespace brindle
