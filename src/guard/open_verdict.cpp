/*
 * Decides what a held open is told, from the cheapest test to the dearest. judge() finds the
 * file's path through its descriptor, lets exempt opens pass, compares the bare name with the
 * known names and only then has the detectors read the content. The first finding ends the search.
 * Clean is reserved for files that every detector wanting that size could tell about, because the
 * guard remembers such files and stops asking.
 */
#include "guard/open_verdict.h"

#include <QFile>

#include <array>
#include <cstdio>

#include <unistd.h>

namespace brindle {

namespace {

// Programs whose opens are never held: the package manager installs and
// replaces files by the thousand, and a guard that made it wait, or refused
// it a file it is replacing, would break the system's updates.
constexpr std::array<const char *, 4> kPackageManagers = {
    "/usr/bin/dpkg", "/usr/bin/apt", "/usr/bin/apt-get", "/usr/bin/unattended-upgrade"};

QByteArray linkTarget(const char *link)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link, target.data(), std::size_t(target.size()));
    // readlink() adds no terminator and cuts a long target silently, so a length that fills the
    // whole buffer may be a cut path and counts as none.
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return target;
}

QByteArray pathOfDescriptor(int fd)
{
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return linkTarget(link);
}

// Goes by the executable behind the process, not by the name it gives itself. When the link cannot
// be read, because the process has ended for instance, the target is empty, matches nothing and
// the file is judged.
bool runsPackageManager(pid_t pid)
{
    char link[40];
    std::snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
    const QByteArray executable = linkTarget(link);
    for (const char *manager : kPackageManagers) {
        if (executable == manager)
            return true;
    }
    return executable.startsWith("/usr/lib/apt/methods/");
}

// For "/tmp/a.bin" the last slash is at 4 and the view starts at 5, "a.bin". Without a slash the
// index is -1 and the whole path is the name. The view points into `path`, which must outlive it.
QByteArrayView bareName(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return QByteArrayView(path).sliced(slash + 1);
}

} // namespace

OpenVerdict::OpenVerdict(Sources sources) : m_sources(std::move(sources))
{
    // The other methods use the index without a null check, so a missing one becomes an empty one.
    if (!m_sources.knownNames)
        m_sources.knownNames = std::make_shared<const DefinitionIndex>();
    // letThrough() expects the folder without a slash at its end. A folder of "/" becomes empty
    // and exempts nothing.
    while (m_sources.programFolder.endsWith('/'))
        m_sources.programFolder.chop(1);
}

bool OpenVerdict::judgesOpens() const
{
    if (!m_sources.knownNames->isEmpty())
        return true;
    for (const auto &detector : m_sources.detectors) {
        if (detector->readsFiles())
            return true;
    }
    return false;
}

bool OpenVerdict::mayFind(quint64 size) const
{
    // A name can match whatever the size, so with known names no file may be skipped for its size.
    if (!m_sources.knownNames->isEmpty())
        return true;
    for (const auto &detector : m_sources.detectors) {
        if (detector->readsFiles() && detector->wantsSize(size))
            return true;
    }
    return false;
}

bool OpenVerdict::letThrough(pid_t pid, const QByteArray &path) const
{
    const QByteArray &folder = m_sources.programFolder;
    // The slash after the prefix keeps neighbours out: "/opt/x" covers "/opt/x/a" but not
    // "/opt/xy/a", where position 6 holds a "y".
    if (!folder.isEmpty() && path.startsWith(folder) && path.size() > folder.size() &&
        path[folder.size()] == '/')
        return true;
    if (runsPackageManager(pid))
        return true;
    return !m_sources.exclusions.isEmpty() &&
           m_sources.exclusions.excludes(QFile::decodeName(path));
}

OpenJudgement OpenVerdict::judge(int fd, pid_t pid, const FileStamp &stamp,
                                 const std::atomic<bool> &stop) const
{
    OpenJudgement judgement;
    judgement.path = pathOfDescriptor(fd);
    // The kind stays Unjudged here, not Clean: a remembered file would no longer be asked about
    // for other processes either, though only this opener may be exempt.
    if (judgement.path.isEmpty() || letThrough(pid, judgement.path))
        return judgement;
    const QByteArrayView name = bareName(judgement.path);
    // Compared as raw bytes, so a name that is not valid text can still match; it is decoded only
    // for showing.
    if (m_sources.knownNames->containsRaw(name)) {
        judgement.kind = OpenJudgement::Kind::Detected;
        judgement.problemName = QFile::decodeName(name.toByteArray());
        return judgement;
    }
    return byDetectors(fd, stamp, std::move(judgement), stop);
}

OpenJudgement OpenVerdict::byDetectors(int fd, const FileStamp &stamp, OpenJudgement judgement,
                                       const std::atomic<bool> &stop) const
{
    const SeenFile seen{stamp.device, stamp.inode, stamp.size};
    const FileRead read{stop, judgement.path, nullptr};
    bool toldAll = true;
    for (const auto &detector : m_sources.detectors) {
        if (!detector->readsFiles() || !detector->wantsSize(stamp.size))
            continue;
        const std::optional<quint32> finding = detector->inspectOpenFile(fd, seen, read);
        // No value means that the detector could not tell, while 0 means that it found nothing.
        // The loop goes on, as a later detector may still find something: "no value, 0" ends as
        // Unjudged, "0, 0" as Clean and "no value, 5" as Detected.
        if (!finding) {
            toldAll = false;
            continue;
        }
        if (*finding == 0)
            continue;
        const QByteArray name = bareName(judgement.path).toByteArray();
        const FoundName found{QFile::decodeName(name), name, judgement.path};
        const Detection detection = detector->detectionOf(found, *finding, stamp.size);
        judgement.kind = OpenJudgement::Kind::Detected;
        judgement.problemName = detector->words(detection).problemName;
        return judgement;
    }
    judgement.kind = toldAll ? OpenJudgement::Kind::Clean : OpenJudgement::Kind::Unjudged;
    return judgement;
}

} // namespace brindle
