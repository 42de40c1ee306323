#include "platform/linux/subtree_walk.h"

#include "platform/excluded_folders.h"
#include "platform/linux/file_look.h"
#include "platform/linux/folder_facts.h"
#include "platform/linux/folder_look_batch.h"
#include "platform/linux/memory_guide.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace brindle {

namespace {

constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr int kCouldNotOpen = -2;

} // namespace

SubtreeWalk::SubtreeWalk(WalkSink &sink, const WalkOptions &options, int openFolderLimit,
                         FolderReader &reader, MemoryGuide *guide)
    : m_sink(sink), m_options(options), m_openFolderLimit(openFolderLimit), m_reader(reader),
      m_guide(guide)
{
}

SubtreeWalk::~SubtreeWalk()
{
    for (Level &level : m_levels) {
        placeSkippedHandOffs(level);
        closeLevel(level);
    }
}

void SubtreeWalk::run(QByteArray startFolder)
{
    if (startFolder.isEmpty())
        return;
    if (!startFolder.endsWith('/'))
        startFolder.append('/');
    if (m_options.excluded && m_options.excluded->covers(startFolder))
        return;
    const int fd = open(startFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOTDIR)
            visitStartFile(startFolder.chopped(1));
        else
            m_sink.folderUnreadable(startFolder, error);
        return;
    }
    const std::optional<FolderIdentity> identity = identifyFolder(fd);
    if (!identity) {
        close(fd);
        return;
    }
    if (m_guide) {
        const MemoryGuide::Recall recall = m_guide->replayStart(fd, startFolder);
        if (recall != MemoryGuide::Recall::NotKept) {
            m_stopped = recall == MemoryGuide::Recall::Stopped;
            close(fd);
            return;
        }
    }
    runFrom(fd, startFolder,
            std::make_shared<const AncestorLink>(
                AncestorLink{identity->device, identity->inode, {}, identity->mountId}));
}

// A start that is a file: visited as the one entry of its folder, looked at
// by the inspector like any file of a walk. A link named as the start is
// followed, as a start folder's link is: the file it leads to is visited.
void SubtreeWalk::visitStartFile(const QByteArray &path)
{
    if (m_options.excluded && m_options.excluded->covers(path))
        return;
    struct stat linkStatus {};
    if (lstat(path.constData(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        char *target = realpath(path.constData(), nullptr);
        if (!target)
            return;
        const QByteArray resolved(target);
        free(target);
        struct stat targetStatus {};
        if (lstat(resolved.constData(), &targetStatus) == 0 && !S_ISLNK(targetStatus.st_mode))
            visitStartFile(resolved);
        return;
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray("./") : path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        return;
    const int folderFd = open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        m_sink.folderUnreadable(folderPath, errno);
        return;
    }
    struct stat status {};
    if (fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        close(folderFd);
        return;
    }
    WalkEntry entry;
    entry.folderPath = folderPath;
    entry.name = name;
    entry.kind = S_ISREG(status.st_mode)   ? WalkEntry::Kind::RegularFile
                 : S_ISLNK(status.st_mode) ? WalkEntry::Kind::SymbolicLink
                                           : WalkEntry::Kind::Other;
    std::optional<FileLook> look;
    if (m_options.inspector && entry.kind == WalkEntry::Kind::RegularFile)
        look = lookAtFile(folderFd, folderPath, name.constData(), status.st_dev,
                          *m_options.inspector, nullptr, settledBeforeNow(nullptr));
    entry.look = look ? &*look : nullptr;
    m_sink.folderStarted(folderPath, nullptr);
    if (!m_sink.stopRequested())
        m_sink.visit(entry);
    close(folderFd);
}

void SubtreeWalk::runFrom(int folderFd, const QByteArray &folderPath,
                          std::shared_ptr<const AncestorLink> ancestors)
{
    m_device = ancestors->device;
    m_mountId = ancestors->mountId;
    m_path = folderPath;
    m_levels.push_back(
        Level{folderFd, m_path.size(), std::move(ancestors), {}, 0, false, false, false, 0, {}});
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
    if (m_guide && m_path.size() <= kLongestKeptPath)
        return m_guide->list(level.fd, m_device, m_path, level.subfolderNames, level.trusted,
                             level.guided);
    return listPlainly(level);
}

bool SubtreeWalk::listPlainly(Level &level)
{
    const QByteArrayView folderPath(m_path.constData(), level.pathLength);
    // A walk that records learns who the folder is before it reads it. It
    // sets no change watch: the kernel sets watches one at a time, however
    // many threads ask, and would make the first walk take twice as long.
    // The next walk through the memory sets them as it checks each folder's
    // stamp, trusting a folder's watch only from then on.
    std::optional<FolderFacts> facts;
    if (m_options.memory && !m_guide && m_path.size() <= kLongestKeptPath)
        facts = factsBeforeListing(level.fd, m_device, m_path, *m_options.memory, false, false);
    m_sink.folderStarted(folderPath, facts ? &*facts : nullptr);
    WalkEntry entry;
    entry.folderPath = folderPath;
    const bool enterHidden = m_options.enterHiddenFolders;
    const FileInspector *inspector = m_options.inspector;
    const qint64 settledBefore = inspector ? settledBeforeNow(m_options.memory) : 0;
    std::optional<FileLook> look;
    // Large files to read are held back with the entries after them, read
    // side by side, then visited in listing order; the sink is asked to stop
    // before each entry as it is visited.
    FolderLookBatch batch(m_readPool);
    const FolderLookBatch::Visit visitHeld = [this](const WalkEntry &held) {
        if (m_sink.stopRequested())
            return false;
        m_sink.visit(held);
        return true;
    };
    const bool listed = m_reader.forEach(level.fd, [&](QByteArrayView name, WalkEntry::Kind kind) {
        if (!batch.holding() && m_sink.stopRequested())
            return false;
        if (kind == WalkEntry::Kind::Folder && (enterHidden || name.front() != '.'))
            level.subfolderNames.append(name).append('\0');
        // The name stands in the listing's buffer, ended by its NUL.
        LookStart start;
        if (inspector && kind == WalkEntry::Kind::RegularFile)
            start = startLook(level.fd, name.data(), m_device, *inspector, nullptr, settledBefore);
        if (batch.holds(start)) {
            batch.hold(name, kind, start);
            return !batch.full() ||
                   batch.release(level.fd, folderPath, m_device, inspector, visitHeld);
        }
        look = start.toRead ? finishLook(*start.look, level.fd, folderPath, name.data(), m_device,
                                         *inspector)
                            : start.look;
        entry.name = name;
        entry.kind = kind;
        entry.look = look ? &*look : nullptr;
        m_sink.visit(entry);
        return true;
    });
    return listed && batch.release(level.fd, folderPath, m_device, inspector, visitHeld);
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
        const qsizetype nameOffset = top.nextSubfolder;
        const char *name = top.subfolderNames.constData() + nameOffset;
        const auto nameLength = qsizetype(qstrlen(name));
        top.nextSubfolder += nameLength + 1;
        if (placeHandOff(top, nameOffset))
            continue;
        m_path.truncate(top.pathLength);
        m_path.append(name, nameLength).append('/');
        if (m_guide) {
            const MemoryGuide::Recall recall = m_guide->replaySubfolder(
                top.fd, top.trusted, top.link.get(), m_device, m_path, name);
            if (recall == MemoryGuide::Recall::Stopped) {
                m_stopped = true;
                return;
            }
            if (recall == MemoryGuide::Recall::Replayed)
                continue;
        }
        handOutAhead();
        FolderIdentity identity;
        const int fd = openSubfolder(top, name, identity);
        if (fd < 0) {
            if (fd == kCouldNotOpen)
                m_sink.folderUnreadable(m_path, m_lastError);
            if (m_guide)
                m_guide->subfolderSkipped(m_path);
            continue;
        }
        auto link = std::make_shared<const AncestorLink>(
            AncestorLink{identity.device, identity.inode, top.link, m_mountId});
        if (m_sink.takeOver(fd, m_path, link))
            continue;
        m_levels.push_back(
            Level{fd, m_path.size(), std::move(link), {}, 0, false, false, false, 0, {}});
        releaseFarAncestor();
        if (!list(m_levels.back())) {
            m_stopped = true;
            return;
        }
    }
}

// While someone is idle, hands out the next subfolder of the shallowest
// folder above the one being walked that has any left: a subtree as large as
// can be, so that the walk is shared out in few pieces, each a wake-up of a
// thread; handing out the next subfolder of the deepest folder instead (as
// takeOver does) shares out a tree of many small folders folder by folder.
// A subfolder that cannot be opened now is left to its turn, which tells.
void SubtreeWalk::handOutAhead()
{
    if (m_guide || m_levels.size() < 2 || !m_sink.wantsWorkAhead())
        return;
    for (std::size_t depth = 0; depth + 1 < m_levels.size(); ++depth) {
        Level &level = m_levels[depth];
        level.nextHandOut = std::max(level.nextHandOut, level.nextSubfolder);
        if (level.fd < 0 || level.nextHandOut >= level.subfolderNames.size())
            continue;
        const qsizetype nameOffset = level.nextHandOut;
        const char *name = level.subfolderNames.constData() + nameOffset;
        level.nextHandOut += qsizetype(qstrlen(name)) + 1;
        FolderIdentity identity;
        const int fd = openSubfolder(level, name, identity);
        if (fd < 0)
            return;
        QByteArray path = m_path.left(level.pathLength);
        path.append(name).append('/');
        const WalkSink::HandOff handOff =
            m_sink.handOverAhead(fd, path,
                                 std::make_shared<const AncestorLink>(AncestorLink{
                                     identity.device, identity.inode, level.link, m_mountId}));
        if (!handOff) {
            close(fd);
            return;
        }
        level.handedOut.emplace_back(nameOffset, handOff);
        return;
    }
}

// The subfolder whose name begins at `nameOffset` was handed out ahead: its
// findings go here, where the walk reached it.
bool SubtreeWalk::placeHandOff(Level &level, qsizetype nameOffset)
{
    if (level.handedOut.empty() || level.handedOut.front().first != nameOffset)
        return false;
    m_sink.placeHandOff(level.handedOut.front().second, false);
    level.handedOut.pop_front();
    return true;
}

// A level left before it reached the subfolders it handed out (it was moved
// away, or the walk stopped): their findings go nowhere.
void SubtreeWalk::placeSkippedHandOffs(Level &level)
{
    for (const auto &[nameOffset, handOff] : level.handedOut)
        m_sink.placeHandOff(handOff, true);
    level.handedOut.clear();
}

// Opens a subfolder of `parent` when it is a folder on the walk's mount that
// is neither one of its own ancestors nor an excluded folder; -1 otherwise, kCouldNotOpen (with the
// error kept) when it is a folder that could not be opened.
int SubtreeWalk::openSubfolder(const Level &parent, const char *name, FolderIdentity &identity)
{
    const int fd = openat(parent.fd, name, kFolderOpenFlags);
    if (fd < 0) {
        // Gone, or no longer a folder, since it was listed: nothing to tell.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return -1;
        m_lastError = errno;
        return kCouldNotOpen;
    }
    const std::optional<FolderIdentity> found = identifyFolder(fd);
    if (!found || !found->isOn(m_device, m_mountId) ||
        AncestorLink::contains(parent.link.get(), found->device, found->inode) ||
        (m_options.excluded && m_options.excluded->contains(found->device, found->inode))) {
        close(fd);
        return -1;
    }
    identity = *found;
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
    if (finished.guided)
        m_guide->folderLeft(m_path.left(finished.pathLength), !finished.cutShort);
    if (m_levels.size() > 1) {
        Level &parent = m_levels[m_levels.size() - 2];
        if (parent.fd < 0)
            reopenParent(finished, parent);
    }
    placeSkippedHandOffs(finished);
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
    parent.cutShort = true;
}

void SubtreeWalk::closeLevel(Level &level)
{
    if (level.fd >= 0)
        close(level.fd);
    level.fd = -1;
}

} // namespace brindle
