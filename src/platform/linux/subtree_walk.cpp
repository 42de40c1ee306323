#include "platform/linux/subtree_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>

namespace brindle {

namespace {

constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr qsizetype kLongestKeptPath = PATH_MAX;

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

qint64 realTimeNs()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

WalkMemory::Stamp stampOf(const struct stat &status)
{
    return WalkMemory::Stamp{quint64(status.st_dev), quint64(status.st_ino),
                             nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

} // namespace

// A listing may be trusted later only when the folder's newest time was
// already older than the settle time when the listing began (and not in the
// future): a change after it then gives the folder a time that differs.
bool SubtreeWalk::isSettled(const WalkMemory::Stamp &stamp, qint64 listingStartNs) const
{
    const qint64 newest = std::max(stamp.modifiedNs, stamp.changedNs);
    return newest <= listingStartNs - qint64(m_memory->settleTime().count());
}

SubtreeWalk::SubtreeWalk(WalkSink &sink, const WalkOptions &options, int openFolderLimit,
                         FolderReader &reader)
    : m_sink(sink), m_options(options), m_openFolderLimit(openFolderLimit), m_reader(reader),
      m_memory(options.memory)
{
}

SubtreeWalk::~SubtreeWalk()
{
    for (Level &level : m_levels)
        closeLevel(level);
}

void SubtreeWalk::run(QByteArray startFolder)
{
    if (startFolder.isEmpty())
        return;
    if (!startFolder.endsWith('/'))
        startFolder.append('/');
    const int fd = open(startFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        close(fd);
        return;
    }
    runFrom(fd, startFolder,
            std::make_shared<const AncestorLink>(AncestorLink{status.st_dev, status.st_ino, {}}));
}

void SubtreeWalk::runFrom(int folderFd, const QByteArray &folderPath,
                          std::shared_ptr<const AncestorLink> ancestors)
{
    m_device = ancestors->device;
    m_path = folderPath;
    m_levels.push_back(Level{folderFd, m_path.size(), std::move(ancestors), {}, 0, false});
    if (!list(m_levels.back())) {
        m_stopped = true;
        return;
    }
    descend();
}

// Visits every entry of the level's folder and collects its subfolders.
// False when a stop was requested.
bool SubtreeWalk::list(Level &level)
{
    // The memory is keyed by path; folders deeper than a path's usual length
    // are read every time rather than kept, so that a very deep tree cannot
    // make it grow with the square of its depth.
    if (m_memory && m_path.size() <= kLongestKeptPath)
        return listRemembering(level);
    const QByteArrayView folderPath(m_path.constData(), level.pathLength);
    m_sink.folderStarted(folderPath);
    WalkEntry entry;
    entry.folderPath = folderPath;
    const bool enterHidden = m_options.enterHiddenFolders;
    return m_reader.forEach(level.fd, [&](QByteArrayView name, WalkEntry::Kind kind) {
        if (m_sink.stopRequested())
            return false;
        entry.name = name;
        entry.kind = kind;
        m_sink.visit(entry);
        if (kind == WalkEntry::Kind::Folder && (enterHidden || !entry.isHidden()))
            level.subfolderNames.append(name).append('\0');
        return true;
    });
}

void SubtreeWalk::descend()
{
    while (!m_levels.empty()) {
        Level &top = m_levels.back();
        if (top.fd < 0 || top.nextSubfolder >= top.subfolderNames.size()) {
            leave();
            continue;
        }
        if (m_sink.stopRequested()) {
            m_stopped = true;
            return;
        }
        const char *name = top.subfolderNames.constData() + top.nextSubfolder;
        const auto nameLength = qsizetype(qstrlen(name));
        top.nextSubfolder += nameLength + 1;
        if (m_memory) {
            const Recall recall = replayKept(top, name, nameLength);
            if (recall == Recall::Stopped) {
                m_stopped = true;
                return;
            }
            if (recall == Recall::Replayed)
                continue;
        }
        struct stat status {};
        const int fd = openSubfolder(top, name, status);
        if (fd < 0)
            continue;
        m_path.truncate(top.pathLength);
        m_path.append(name, nameLength).append('/');
        auto link = std::make_shared<const AncestorLink>(
            AncestorLink{status.st_dev, status.st_ino, top.link});
        if (m_sink.takeOver(fd, m_path, link))
            continue;
        m_levels.push_back(Level{fd, m_path.size(), std::move(link), {}, 0, false});
        releaseFarAncestor();
        if (!list(m_levels.back())) {
            m_stopped = true;
            return;
        }
    }
}

// Like list(), through the memory: a folder as it was when it was kept is
// replayed from it; any other is read and kept afresh.
bool SubtreeWalk::listRemembering(Level &level)
{
    // A watch set before the folder is stamped misses no change after it.
    WalkMemory::ChangeWatch *watch = m_memory->changeWatch();
    const bool wasWatched = m_memory->isWatched(m_path);
    const bool watchedNow = !wasWatched && watch && watch->watch(level.fd, m_path);
    const qint64 now = realTimeNs();
    struct stat status {};
    if (fstat(level.fd, &status) != 0)
        return true;
    const WalkMemory::Stamp stamp = stampOf(status);
    if (WalkMemory::Folder *kept = m_memory->recall(m_path, stamp)) {
        kept->watched = wasWatched || watchedNow;
        level.trusted = true;
        level.subfolderNames = kept->subfolderNames;
        return replay(*kept);
    }
    const QByteArray path = m_path;
    WalkMemory::Folder &fresh = m_memory->remember(path, stamp, isSettled(stamp, now));
    // Another folder under this name, or changed: a watch kept from before
    // does not vouch for this listing.
    fresh.watched = watchedNow;
    m_sink.folderStarted(path);
    WalkEntry entry;
    entry.folderPath = path;
    const bool enterHidden = m_options.enterHiddenFolders;
    const bool complete =
        m_reader.forEach(level.fd, [&](QByteArrayView name, WalkEntry::Kind kind) {
            if (m_sink.stopRequested())
                return false;
            entry.name = name;
            entry.kind = kind;
            m_sink.visit(entry);
            if (m_memory->wants(name))
                WalkMemory::appendEntry(fresh.entries, name, kind);
            if (kind == WalkEntry::Kind::Folder && (enterHidden || !entry.isHidden()))
                level.subfolderNames.append(name).append('\0');
            return true;
        });
    if (!complete) {
        m_memory->forget(path);
        return false;
    }
    fresh.subfolderNames = level.subfolderNames;
    return true;
}

// Replays a kept subfolder without opening it where that is sound: a whole
// watched subtree under a trusted folder, or a folder without subfolders
// that is still as stamped.
SubtreeWalk::Recall SubtreeWalk::replayKept(const Level &parent, const char *name,
                                            qsizetype nameLength)
{
    m_path.truncate(parent.pathLength);
    m_path.append(name, nameLength).append('/');
    if (parent.trusted && m_memory->canReplaySubtree(m_path))
        return replaySubtree() ? Recall::Replayed : Recall::Stopped;
    return replayKeptLeaf(parent, name);
}

// A kept subfolder without subfolders of its own costs one status call.
SubtreeWalk::Recall SubtreeWalk::replayKeptLeaf(const Level &parent, const char *name)
{
    struct stat status {};
    if (fstatat(parent.fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_dev != m_device ||
        AncestorLink::contains(parent.link.get(), status.st_dev, status.st_ino))
        return Recall::NotKept;
    const WalkMemory::Folder *kept = m_memory->recall(m_path, stampOf(status));
    if (!kept || !kept->subfolderNames.isEmpty())
        return Recall::NotKept;
    return replay(*kept) ? Recall::Replayed : Recall::Stopped;
}

// Replays the kept subtree at m_path, folder by folder in the walk's order,
// without a system call.
bool SubtreeWalk::replaySubtree()
{
    struct Pending {
        qsizetype pathLength;
        const QByteArray *subfolderNames;
        qsizetype next;
    };
    const WalkMemory::Folder *start = m_memory->take(m_path);
    if (!start || !replay(*start))
        return start == nullptr;
    std::vector<Pending> pending{Pending{m_path.size(), &start->subfolderNames, 0}};
    while (!pending.empty()) {
        Pending &top = pending.back();
        if (top.next >= top.subfolderNames->size()) {
            pending.pop_back();
            continue;
        }
        if (m_sink.stopRequested())
            return false;
        const char *name = top.subfolderNames->constData() + top.next;
        const auto nameLength = qsizetype(qstrlen(name));
        top.next += nameLength + 1;
        m_path.truncate(top.pathLength);
        m_path.append(name, nameLength).append('/');
        const WalkMemory::Folder *folder = m_memory->take(m_path);
        if (!folder)
            continue;
        if (!replay(*folder))
            return false;
        pending.push_back(Pending{m_path.size(), &folder->subfolderNames, 0});
    }
    return true;
}

bool SubtreeWalk::replay(const WalkMemory::Folder &kept)
{
    WalkEntry entry;
    entry.folderPath = QByteArrayView(m_path);
    m_sink.folderStarted(entry.folderPath);
    return WalkMemory::forEachEntry(kept.entries, [&](QByteArrayView name, WalkEntry::Kind kind) {
        if (m_sink.stopRequested())
            return false;
        entry.name = name;
        entry.kind = kind;
        m_sink.visit(entry);
        return true;
    });
}

// Opens a subfolder of `parent` when it is a folder on the walk's file system
// that is not one of its own ancestors; -1 otherwise.
int SubtreeWalk::openSubfolder(const Level &parent, const char *name, struct stat &status)
{
    const int fd = openat(parent.fd, name, kFolderOpenFlags);
    if (fd < 0)
        return -1;
    if (fstat(fd, &status) != 0 || status.st_dev != m_device ||
        AncestorLink::contains(parent.link.get(), status.st_dev, status.st_ino)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Keeps the number of open folders bounded however deep the tree is.
void SubtreeWalk::releaseFarAncestor()
{
    const auto depth = qsizetype(m_levels.size());
    if (depth <= m_openFolderLimit)
        return;
    closeLevel(m_levels[std::size_t(depth - m_openFolderLimit - 1)]);
}

// Finishes the deepest level and returns to its parent.
void SubtreeWalk::leave()
{
    Level &finished = m_levels.back();
    if (m_levels.size() > 1) {
        Level &parent = m_levels[m_levels.size() - 2];
        if (parent.fd < 0)
            reopenParent(finished, parent);
    }
    closeLevel(finished);
    m_levels.pop_back();
    if (!m_levels.empty())
        m_path.truncate(m_levels.back().pathLength);
}

void SubtreeWalk::reopenParent(const Level &child, Level &parent)
{
    if (child.fd >= 0) {
        const int fd = openat(child.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status {};
        if (fd >= 0 && fstat(fd, &status) == 0 && status.st_dev == parent.link->device &&
            status.st_ino == parent.link->inode) {
            parent.fd = fd;
            return;
        }
        if (fd >= 0)
            close(fd);
    }
    // The folder was moved or removed meanwhile: the rest of it is skipped.
    parent.nextSubfolder = parent.subfolderNames.size();
}

void SubtreeWalk::closeLevel(Level &level)
{
    if (level.fd >= 0)
        close(level.fd);
    level.fd = -1;
}

} // namespace brindle
