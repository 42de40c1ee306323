/*
 * Finds archives by their content, walks their members and judges them by name against the
 * definitions and by content with the other detectors. inspect(), inspectOpenFile() and
 * judgeSharedRead() differ in where the bytes come from and meet in searchArchive(), which ends at
 * the first find. keep() stores that find under m_findsLock and gives it a number, which
 * detectionOf() turns back into the member and the judge's own detection. judgeWith() has to
 * supply the judges first, and it empties the stored finds when the judges' data changed, so
 * numbers from before it no longer count.
 */
#include "scan/archive_detector.h"

#include "archive/archive_walk.h"
#include "scan/scan_texts.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

namespace {

// Closes the descriptor it holds.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor number twice, and by the second time the number may
    // belong to another file.
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The regular file the walk saw, opened for reading without following a
// link. Every file a scan with lists meets is opened here for its first
// bytes, so the open is one call: O_NONBLOCK keeps a FIFO that took the
// file's place from blocking, O_NOCTTY a terminal from becoming ours, and a
// device node cannot be linked into a user's folder from /dev (another file
// system), so what opens is then checked to be the very regular file seen.
bool isSeenFile(int fd, const SeenFile &seen)
{
    struct stat opened {};
    // Inode numbers are unique within one file system, so the device has to agree as well.
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
           quint64(opened.st_dev) == seen.device && quint64(opened.st_ino) == seen.inode;
}

int openSeenFile(int folderFd, const char *name, const SeenFile &seen)
{
    const int fd =
        ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && !isSeenFile(fd, seen)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint64 serialOf(const std::vector<std::shared_ptr<const Detector>> &judges,
                 const DefinitionIndex *names)
{
    quint64 serial = names ? names->serial() : 0;
    // The multiplication makes the order of the judges count, as stored finds refer to a judge by
    // its place. With no names, serials 2 then 5 give 2000003, while 5 then 2 give 5000013.
    for (const std::shared_ptr<const Detector> &judge : judges)
        serial = serial * 1000003u ^ judge->serial();
    return serial;
}

} // namespace

ArchiveDetector::ArchiveDetector(std::shared_ptr<const Detector> nameDetector, ArchiveBounds bounds)
    : m_nameDetector(std::move(nameDetector)), m_bounds(bounds)
{
}

// The judges and names are replaced without a lock, so no search or detectionOf() may be running
// meanwhile. The lock below covers the stored finds alone.
void ArchiveDetector::judgeWith(std::vector<std::shared_ptr<const Detector>> judges,
                                std::shared_ptr<const DefinitionIndex> names)
{
    m_judges = std::move(judges);
    m_names = std::move(names);
    const quint64 serial = serialOf(m_judges, m_names.get());
    // With an unchanged serial the stored finds stay, and numbers already given out keep their
    // meaning.
    if (serial == m_serial)
        return;
    // The finds were told apart under other data: none is given back again.
    m_serial = serial;
    const QMutexLocker locker(&m_findsLock);
    m_finds.clear();
    m_findIds.clear();
}

bool ArchiveDetector::wantsSize(quint64 size) const
{
    // Without judges no file is wanted, even if there are names to compare members with.
    return !m_judges.empty() && size >= archive_sniff::kSmallestArchive;
}

// An empty result means the question stays open, and inspect() passes it on as no answer. A result
// with told set and no find means the file was looked at and gives 0.
ArchiveDetector::MemberSearch ArchiveDetector::findMember(int folderFd, const char *name,
                                                          const SeenFile &seen,
                                                          const FileRead &read) const
{
    const OpenFile file(openSeenFile(folderFd, name, seen));
    if (file.get() < 0)
        return {};
    return searchOpenFile(file.get(), name, seen, read);
}

ArchiveDetector::MemberSearch ArchiveDetector::searchOpenFile(int fd, const char *name,
                                                              const SeenFile &seen,
                                                              const FileRead &read) const
{
    const ArchiveKind kind = archive_sniff::kindOfFile(fd, seen.size);
    if (kind == ArchiveKind::None)
        return {true, std::nullopt};
    return searchArchive(name, seen.size, read,
                         [&](ArchiveWalk &walk, const ArchiveWalk::Visitor &visitor) {
                             return walk.walkFile(fd, seen.size, kind, name, visitor);
                         });
}

ArchiveDetector::MemberSearch ArchiveDetector::searchArchive(const char *name, quint64 size,
                                                             const FileRead &read,
                                                             const WalkOne &walkOne) const
{
    ContentTally *tally = read.tally;
    // The whole size of the archive is charged before the walk starts. A refused archive is
    // counted as passed over and left undecided, not reported as having no find. Without a tally
    // there is neither budget nor count.
    if (tally && !tally->takeBudget(size)) {
        tally->countPassedOver();
        return {};
    }
    std::optional<MemberFind> find;
    ArchiveWalk walk(read.stop, m_bounds);
    const ArchiveWalkEnd end = walkOne(walk, [&](const ArchiveMember &member) {
        find = judge(member, read);
        // Returning false at the first find ends the walk, so later members are not judged.
        return !find;
    });
    // Members not reached could still have held a find, so a stopped walk must not be told as a
    // result.
    if (end.stopRequested)
        return {};
    // A shortfall goes into the tally as a line for the user; the answer still stands on the
    // members that were reached.
    if (tally && end.shortfall != ArchiveShortfall::None)
        tally->countNotLookedInside(scan_texts::notLookedInsideLine(
            QFile::decodeName(read.folderPath.toByteArray() + name),
            shortfallReason(end.shortfall, QFile::decodeName(end.shortfallMember), m_bounds)));
    return {true, find};
}

std::optional<Detector::SharedReadNeeds> ArchiveDetector::sharedReadNeeds(quint64 size) const
{
    // A file larger than one member may be is not held whole for the look:
    // it is opened again for its first bytes.
    if (size > m_bounds.memberBytes)
        return std::nullopt;
    return SharedReadNeeds{{}, true};
}

// The same search as for a file on disk, over bytes the caller already holds; their count is what
// the budget is charged.
std::optional<quint32> ArchiveDetector::judgeSharedRead(const ContentHasher::Result &read,
                                                        QByteArrayView bytes, const char *name,
                                                        const FileRead &file) const
{
    Q_UNUSED(read);
    const ArchiveKind kind = archive_sniff::kindOfBytes(bytes);
    if (kind == ArchiveKind::None)
        return 0;
    const MemberSearch search =
        searchArchive(name, quint64(bytes.size()), file,
                      [&](ArchiveWalk &walk, const ArchiveWalk::Visitor &visitor) {
                          return walk.walkBytes(bytes, kind, name, visitor);
                      });
    if (!search.told)
        return std::nullopt;
    return search.find ? keep(*search.find) : std::optional<quint32>(0);
}

std::optional<ArchiveDetector::MemberFind> ArchiveDetector::judge(const ArchiveMember &member,
                                                                  const FileRead &read) const
{
    const quint64 size = quint64(member.content.size());
    // The name comes first because it can be judged even when the member's content was not read.
    if (m_names && m_names->containsRaw(member.bareName()))
        return MemberFind{member.pathText(), MemberFind::kByName, 0, size};
    if (!member.contentRead)
        return std::nullopt;
    for (std::size_t place = 0; place < m_judges.size(); ++place) {
        const std::optional<quint32> finding =
            m_judges[place]->inspectContent(member.content, read);
        // An empty finding is treated like 0 here and the next judge is asked. The first judge
        // with a find wins, and its place is stored so that innerDetectionOf() can ask the same
        // one to explain the number.
        if (finding && *finding != 0)
            return MemberFind{member.pathText(), int(place), *finding, size};
    }
    return std::nullopt;
}

std::optional<quint32> ArchiveDetector::inspect(int folderFd, const char *name,
                                                const SeenFile &seen, const FileRead &read) const
{
    const MemberSearch search = findMember(folderFd, name, seen, read);
    if (!search.told)
        return std::nullopt;
    return search.find ? keep(*search.find) : std::optional<quint32>(0);
}

// The descriptor is not put into an OpenFile, so closing it stays with the caller.
std::optional<quint32> ArchiveDetector::inspectOpenFile(int fd, const SeenFile &seen,
                                                        const FileRead &read) const
{
    // The descriptor is the caller's own (the kernel's, for an open it
    // holds): it is read where it stands and never opened again by a name
    // that another file may have taken meanwhile.
    if (!isSeenFile(fd, seen))
        return std::nullopt;
    // The one file of a compressed stream is named after the file itself,
    // the last part of the path the caller gives.
    const QByteArray path = read.folderPath.toByteArray();
    const MemberSearch search = searchOpenFile(fd, path.constData(), seen, read);
    if (!search.told)
        return std::nullopt;
    return search.find ? keep(*search.find) : std::optional<quint32>(0);
}

std::optional<quint32> ArchiveDetector::keep(const MemberFind &find) const
{
    QByteArray key = find.memberPath;
    // The zero byte divides the path from the numbers: judge 1 with finding 7 adds a zero byte and
    // "1:7" to the path. Archives that hold the same member path with the same finding share one
    // number.
    key += '\0' + QByteArray::number(find.judge) + ':' + QByteArray::number(find.finding);
    // Held from the lookup to the insert, so two threads with the same find cannot store it twice.
    const QMutexLocker locker(&m_findsLock);
    if (const auto known = m_findIds.constFind(key); known != m_findIds.cend())
        return *known;
    // Tested after the lookup: once the table is full, known finds still get their number, while a
    // new one is answered as undecided.
    if (m_finds.size() >= kFindsKept)
        return std::nullopt;
    m_finds.append(find);
    // The size after appending is the number, so the first find gets 1 and 0 stays free for
    // "nothing found".
    const auto id = quint32(m_finds.size());
    m_findIds.insert(key, id);
    return id;
}

Detection ArchiveDetector::innerDetectionOf(const MemberFind &find) const
{
    const QByteArray path = find.memberPath;
    const QByteArrayView separator(memberSeparator());
    // Takes the innermost level, then the part after its last slash: "docs/a.exe" inside "in.zip"
    // gives "a.exe". Without a slash lastIndexOf() gives -1, and slicing from 0 keeps the whole
    // name.
    const qsizetype levelStart = path.lastIndexOf(separator);
    const QByteArray lastPart = levelStart < 0 ? path : path.sliced(levelStart + separator.size());
    const QByteArray bareName = lastPart.sliced(lastPart.lastIndexOf('/') + 1);
    const FoundName member{QFile::decodeName(bareName), bareName, path};
    // The judge is checked against the list before it is used as an index; one beyond it is worded
    // as a match by name.
    if (find.judge == MemberFind::kByName || std::size_t(find.judge) >= m_judges.size())
        return Detection{member, {}, NameMatch{}, m_nameDetector};
    const std::shared_ptr<const Detector> &judge = m_judges[std::size_t(find.judge)];
    Detection inner = judge->detectionOf(member, find.finding, find.memberSize);
    // The judge is attached here so that words() can later ask it for its own wording.
    inner.detector = judge;
    return inner;
}

Detection ArchiveDetector::detectionOf(const FoundName &found, quint32 finding, quint64 size) const
{
    MemberFind find;
    {
        // The find is copied out so that the judge called by innerDetectionOf() runs without the
        // lock.
        const QMutexLocker locker(&m_findsLock);
        Q_ASSERT(finding >= 1 && finding <= quint32(m_finds.size()));
        // value() gives a default find for a number out of range, also in builds where the
        // assertion above is compiled out.
        find = m_finds.value(qsizetype(finding) - 1);
    }
    auto inner = std::make_shared<Detection>(innerDetectionOf(find));
    return Detection{found, {}, ArchiveMemberMatch{find.memberPath, size, std::move(inner)}, {}};
}

ProblemDetail ArchiveDetector::words(const Detection &detection) const
{
    const ArchiveMemberMatch &match = *detection.archiveMember();
    const Detection &inner = *match.inner;
    // The kind of problem and its severity are the judge's own; the file name is then replaced by
    // the archive's, and the description gets the path to the member put before it.
    ProblemDetail detail = inner.detector ? inner.detector->words(inner) : inner.problem;
    detail.fileName = detection.found.name;
    detail.description = QStringLiteral("%1%2%3: %4")
                             .arg(detection.found.name, QString::fromUtf8(memberSeparator()),
                                  QFile::decodeName(match.memberPath), detail.description);
    return detail;
}

InstanceRule ArchiveDetector::instanceRule(const Detection &detection) const
{
    const ArchiveMemberMatch match = *detection.archiveMember();
    // detection.detector must already point to this detector, as detectionOf() leaves it empty.
    // The shared pointer keeps the detector alive for as long as the lambda is kept.
    auto self = std::static_pointer_cast<const ArchiveDetector>(detection.detector);
    return ContentInstances{match.archiveSize,
                            [self, match](int folderFd, const char *name, const SeenFile &seen,
                                          const std::atomic<bool> &cancel) -> std::optional<bool> {
                                const MemberSearch search =
                                    self->findMember(folderFd, name, seen, FileRead{cancel, {}});
                                if (!search.told)
                                    return std::nullopt;
                                // The first find of the other archive must have the same member
                                // path and equal evidence. Stored numbers are not compared, as
                                // they may have been reset since. An archive where another member
                                // is found first does not count as an instance.
                                return search.find && search.find->memberPath == match.memberPath &&
                                       self->innerDetectionOf(*search.find).evidence ==
                                           match.inner->evidence;
                            }};
}

} // namespace brindle
