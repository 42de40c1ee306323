/*
 * Visits the members of an archive in turn and enters nested archives by recursion. walkFile and
 * walkBytes reset m_end, open a libarchive reader and hand it to walkOpened, which steps through
 * the headers. readMember then reads a member, shows it to the visitor and, where its bytes tell
 * an archive, calls walkOpened on them one level deeper. The levels share m_end, so the bounds on
 * members and bytes count for the outermost file as a whole. A false return climbs through the
 * levels and ends the walk; true lets the enclosing level go on.
 */
#include "archive/archive_walk.h"

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <memory>

namespace brindle {

namespace {

// Freeing a reader also closes it, but a descriptor given to archive_read_open_fd stays open and
// remains the caller's.
struct ReaderFree {
    void operator()(struct archive *reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<struct archive, ReaderFree>;

constexpr qsizetype kBlockBytes = qsizetype(64) << 10;

// Every format and filter libarchive has; the raw format (the one file a
// compressed stream holds) only where the first bytes told a compression,
// since it would take any bytes at all.
Reader newReader(ArchiveKind kind)
{
    Reader reader(archive_read_new());
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (kind == ArchiveKind::Compressed)
        archive_read_support_format_raw(reader.get());
    return reader;
}

// The one file of a compressed stream is named after the stream, without its
// suffix ("clam.exe.gz" holds "clam.exe").
QByteArray rawMemberName(QByteArrayView streamName)
{
    QByteArrayView name = streamName;
    if (const qsizetype slash = name.lastIndexOf('/'); slash >= 0)
        name = name.sliced(slash + 1);
    // A dot at the start is no suffix: ".gz" keeps its name, and an empty name becomes "data".
    if (const qsizetype dot = name.lastIndexOf('.'); dot > 0)
        name = name.first(dot);
    return name.isEmpty() ? QByteArrayLiteral("data") : name.toByteArray();
}

// Needs a header already read, since the format is known only then. An entry without a readable
// path gets an empty name.
QByteArray memberNameOf(struct archive *reader, struct archive_entry *entry,
                        QByteArrayView levelName)
{
    if (archive_format(reader) == ARCHIVE_FORMAT_RAW)
        return rawMemberName(levelName);
    const char *name = archive_entry_pathname(entry);
    return name ? QByteArray(name) : QByteArray();
}

// Local to this source, so readContent is declared with an int and readMember casts it back. End
// stops the whole walk, TooLarge just skips the content.
enum class ContentRead { Whole, TooLarge, End };

} // namespace

QByteArray ArchiveMember::bareName() const
{
    if (path.isEmpty())
        return {};
    const QByteArray &last = path.last();
    // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole name.
    return last.sliced(last.lastIndexOf('/') + 1);
}

QByteArray ArchiveMember::pathText() const
{
    return path.join(memberSeparator());
}

ArchiveWalk::ArchiveWalk(const std::atomic<bool> &stop, ArchiveBounds bounds)
    : m_stop(stop), m_bounds(bounds)
{
}

ArchiveWalkEnd ArchiveWalk::walkFile(int fd, quint64 size, ArchiveKind kind, QByteArrayView name,
                                     const Visitor &visitor)
{
    // A fresh record lets one object walk several archives in turn, but not two at once.
    m_end = {};
    m_fileSize = size;
    Reader reader = newReader(kind);
    // libarchive reads on from where the descriptor stands.
    if (::lseek(fd, 0, SEEK_SET) != 0 ||
        archive_read_open_fd(reader.get(), fd, std::size_t(kBlockBytes)) != ARCHIVE_OK)
        reach(ArchiveShortfall::Damaged, {});
    else
        walkOpened(reader.get(), Level{{}, name, kind, 1}, visitor);
    return m_end;
}

ArchiveWalkEnd ArchiveWalk::walkBytes(QByteArrayView bytes, ArchiveKind kind, QByteArrayView name,
                                      const Visitor &visitor)
{
    m_end = {};
    m_fileSize = quint64(bytes.size());
    Reader reader = newReader(kind);
    if (archive_read_open_memory(reader.get(), bytes.data(), std::size_t(bytes.size())) !=
        ARCHIVE_OK)
        reach(ArchiveShortfall::Damaged, {});
    else
        walkOpened(reader.get(), Level{{}, name, kind, 1}, visitor);
    return m_end;
}

// False when the whole walk ends here; a damaged nested archive ends only
// its own level.
bool ArchiveWalk::walkOpened(struct archive *reader, const Level &level, const Visitor &visitor)
{
    for (;;) {
        if (m_stop.load(std::memory_order_relaxed)) {
            m_end.stopRequested = true;
            return false;
        }
        struct archive_entry *entry = nullptr;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            return true;
        // A warning still comes with a usable entry. Other failures end this level, and the
        // enclosing archive goes on.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            reach(archive_read_has_encrypted_entries(reader) == 1 ? ArchiveShortfall::Encrypted
                                                                  : ArchiveShortfall::Damaged,
                  level.path);
            return true;
        }
        // A stream whose first bytes looked compressed but that no filter
        // could undo is read by the raw format as it is: no archive at all.
        if (archive_format(reader) == ARCHIVE_FORMAT_RAW &&
            archive_filter_code(reader, 0) == ARCHIVE_FILTER_NONE)
            return true;
        // Counts folders and links too, over all levels: with a bound of 10,000 the 10,001st entry
        // ends the walk.
        if (++m_end.members > m_bounds.members) {
            reach(ArchiveShortfall::TooManyMembers, level.path);
            return false;
        }
        // Folders, links and device nodes are names of nothing to read.
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        QByteArrayList path = level.path;
        path.append(memberNameOf(reader, entry, level.name));
        if (archive_entry_is_encrypted(entry)) {
            // The visitor still gets the name, with no content, and may stop the walk on it.
            reach(ArchiveShortfall::Encrypted, path);
            if (!visitor(ArchiveMember{path, {}, false})) {
                m_end.visitorStopped = true;
                return false;
            }
            continue;
        }
        if (!readMember(reader, level, path, visitor))
            return false;
    }
}

bool ArchiveWalk::readMember(struct archive *reader, const Level &level, QByteArrayList path,
                             const Visitor &visitor)
{
    QByteArray content;
    const auto read = ContentRead(readContent(reader, path, content));
    if (read == ContentRead::End)
        return false;
    const bool whole = read == ContentRead::Whole;
    if (!visitor(ArchiveMember{path, whole ? QByteArrayView(content) : QByteArrayView(), whole})) {
        m_end.visitorStopped = true;
        return false;
    }
    if (!whole)
        return true;
    // The visitor has already seen the archive itself as a member, so a refusal to enter it below
    // loses just what lies inside.
    const ArchiveKind inner = archive_sniff::kindOfBytes(content);
    if (inner == ArchiveKind::None)
        return true;
    // The outermost archive has depth 1, so with a bound of 17 an archive at depth 17 is walked
    // and one inside it is not.
    if (level.depth >= m_bounds.depth) {
        reach(ArchiveShortfall::TooDeep, path);
        return true;
    }
    // The nested reader works straight from content without copying it, so content must stay
    // unchanged and outlive the reader. Its declaration before the reader ensures that order.
    Reader nested = newReader(inner);
    if (archive_read_open_memory(nested.get(), content.constData(), std::size_t(content.size())) !=
        ARCHIVE_OK) {
        reach(ArchiveShortfall::Damaged, path);
        return true;
    }
    // Level keeps a view of the name, so this array has to live until the nested walk returns.
    const QByteArray name = path.last();
    return walkOpened(nested.get(), Level{path, name, inner, level.depth + 1}, visitor);
}

// Reads the member whole into `content`, never more than the member bound,
// whatever its header said: a ContentRead.
int ArchiveWalk::readContent(struct archive *reader, const QByteArrayList &path,
                             QByteArray &content)
{
    // At 25 MiB the limit is 400 blocks of 64 KiB. After these, one more byte is asked for:
    // getting none means the member is whole, getting one means it is too large.
    const qsizetype limit = qsizetype(m_bounds.memberBytes);
    for (;;) {
        if (m_stop.load(std::memory_order_relaxed)) {
            m_end.stopRequested = true;
            return int(ContentRead::End);
        }
        const qsizetype had = content.size();
        // One byte past the bound tells a member that is larger.
        const qsizetype want = std::min(kBlockBytes, limit + 1 - had);
        content.resize(had + want);
        const la_ssize_t got = archive_read_data(reader, content.data() + had, std::size_t(want));
        if (got < 0) {
            content.clear();
            reach(archive_read_has_encrypted_entries(reader) == 1 ? ArchiveShortfall::Encrypted
                                                                  : ArchiveShortfall::Damaged,
                  path);
            return int(ContentRead::End);
        }
        // A read may give less than was asked, so the unused tail is cut off before the next round
        // appends.
        content.resize(had + qsizetype(got));
        // Counted before the member's own bound is checked, so the bytes of a member dropped as
        // too large still count toward the total.
        m_end.bytesExpanded += quint64(got);
        if (m_end.bytesExpanded > m_bounds.totalBytes) {
            reach(ArchiveShortfall::TotalTooLarge, {});
            return int(ContentRead::End);
        }
        if (pastBombRatio()) {
            reach(ArchiveShortfall::Bomb, {});
            return int(ContentRead::End);
        }
        if (got == 0)
            return int(ContentRead::Whole);
        if (content.size() > limit) {
            content.clear();
            content.squeeze();
            reach(ArchiveShortfall::MemberTooLarge, path);
            return int(ContentRead::TooLarge);
        }
    }
}

// Keeps the first shortfall and ignores later ones, so an encrypted member met early stays the
// reported reason even if a bound ends the walk afterwards. An empty path stands for the file as a
// whole.
void ArchiveWalk::reach(ArchiveShortfall shortfall, const QByteArrayList &path)
{
    if (m_end.shortfall != ArchiveShortfall::None)
        return;
    m_end.shortfall = shortfall;
    m_end.shortfallMember = path.join(memberSeparator());
}

// Measures against the outermost file, even within nested archives. For a file of 42,000 bytes,
// the first block past 16 MiB is enough, as 16,777,216 / 100 is 167,772. With the default bounds,
// a file of 1 MiB or more meets the total bound first.
bool ArchiveWalk::pastBombRatio() const
{
    // Dividing the output instead of multiplying the file size cannot overflow, and an empty file
    // causes no division by zero.
    return m_end.bytesExpanded > m_bounds.bombFloorBytes &&
           m_end.bytesExpanded / m_bounds.bombRatio > m_fileSize;
}

} // namespace brindle
