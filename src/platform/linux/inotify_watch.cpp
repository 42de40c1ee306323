#include "platform/linux/inotify_watch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace brindle {

namespace {

// Entries added, removed or renamed, and the rights of the folder and of its
// files.
constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Writes to its files: a file's content can change while the folder's listing
// stays the same, and walks that read contents must hear of it. The kernel
// folds a run of writes to one file into one event.
constexpr uint32_t kFileWrites = IN_MODIFY | IN_CLOSE_WRITE;

// Disk and memory file systems, whose every change goes through this kernel.
// A type not listed here (a network, cluster or FUSE file system, or one we do
// not know) is looked at by its times instead: slower, never wrong.
constexpr qint64 kLocalFileSystems[] = {
    EXT4_SUPER_MAGIC, // ext2, ext3 and ext4
    XFS_SUPER_MAGIC,
    BTRFS_SUPER_MAGIC,
    F2FS_SUPER_MAGIC,
    0x3153464a, // JFS
    REISERFS_SUPER_MAGIC,
    NILFS_SUPER_MAGIC,
    0x2fc12fc1,        // ZFS
    0xca451a4e,        // bcachefs
    MSDOS_SUPER_MAGIC, // FAT and VFAT: USB sticks and memory cards
    EXFAT_SUPER_MAGIC,
    0x7366746e, // NTFS (ntfs3)
    0x482b,     // HFS+
    ISOFS_SUPER_MAGIC,
    UDF_SUPER_MAGIC,
    SQUASHFS_MAGIC,
    EROFS_SUPER_MAGIC_V1,
    TMPFS_MAGIC,
    RAMFS_MAGIC,
    OVERLAYFS_SUPER_MAGIC, // containers' root folders
};

} // namespace

std::optional<qint64> InotifyWatch::fileSystemTypeOf(int folderFd)
{
    struct statfs status {};
    if (fstatfs(folderFd, &status) != 0)
        return std::nullopt;
    return qint64(status.f_type);
}

bool InotifyWatch::isLocalFileSystem(qint64 type)
{
    // f_type is a signed word: a magic number with its top bit set may come
    // back negative.
    const qint64 magic = type & 0xffffffff;
    return std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), magic) !=
           std::end(kLocalFileSystems);
}

InotifyWatch::InotifyWatch(FileSystemTypeOf typeOf, FileWrites fileWrites)
    : m_typeOf(std::move(typeOf)), m_fileWrites(fileWrites),
      m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      m_mounts(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{
    mountsChanged(); // reads the table once, so that only later changes count
}

InotifyWatch::~InotifyWatch()
{
    if (m_inotify >= 0)
        close(m_inotify);
    if (m_mounts >= 0)
        close(m_mounts);
}

bool InotifyWatch::watch(int folderFd, quint64 device, const QByteArray &path)
{
    if (m_inotify < 0 || !isLocal(folderFd, device))
        return false;
    // The descriptor names the folder however long its path is.
    char byDescriptor[40];
    std::snprintf(byDescriptor, sizeof byDescriptor, "/proc/self/fd/%d", folderFd);
    const int watchFd =
        inotify_add_watch(m_inotify, byDescriptor,
                          kWatchedChanges | (m_fileWrites == FileWrites::Heard ? kFileWrites : 0));
    if (watchFd < 0)
        return false;
    const std::lock_guard lock(m_mutex);
    const auto earlier = m_paths.constFind(watchFd);
    if (earlier != m_paths.cend() && *earlier != path)
        m_watchOf.remove(*earlier); // the folder moved here
    m_paths.insert(watchFd, path);
    m_watchOf.insert(path, watchFd);
    return true;
}

// Every folder of a file system is local or none is: its type is asked once.
bool InotifyWatch::isLocal(int folderFd, quint64 device)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto known = m_localDevices.constFind(device);
        if (known != m_localDevices.cend())
            return *known;
    }
    const std::optional<qint64> type = m_typeOf(folderFd);
    const bool local = type && isLocalFileSystem(*type);
    const std::lock_guard lock(m_mutex);
    m_localDevices.insert(device, local);
    return local;
}

void InotifyWatch::unwatch(const QByteArray &path)
{
    const std::lock_guard lock(m_mutex);
    const auto watchFd = m_watchOf.constFind(path);
    if (watchFd == m_watchOf.cend())
        return;
    inotify_rm_watch(m_inotify, *watchFd);
    m_paths.remove(*watchFd);
    m_watchOf.erase(watchFd);
}

bool InotifyWatch::takeChanges(QList<QByteArray> &changedPaths)
{
    if (m_inotify < 0 || m_mounts < 0)
        return false;
    bool complete = !mountsChanged();
    const std::lock_guard lock(m_mutex);
    // A device number of a file system unmounted may come back for another.
    if (!complete)
        m_localDevices.clear();
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t filled = read(m_inotify, buffer, sizeof buffer);
        if (filled <= 0)
            break;
        for (ssize_t offset = 0; offset < filled;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                complete = false;
                continue;
            }
            const auto path = m_paths.constFind(event->wd);
            if (path == m_paths.cend())
                continue;
            changedPaths.append(*path);
            if (event->mask & IN_IGNORED) {
                // The folder is gone, or its file system was unmounted.
                m_watchOf.remove(*path);
                m_paths.erase(path);
            }
        }
    }
    return complete;
}

// The mount table signals a change through poll and is read again to clear it.
bool InotifyWatch::mountsChanged()
{
    if (m_mounts < 0)
        return true;
    pollfd mounts{m_mounts, POLLPRI, 0};
    if (poll(&mounts, 1, 0) <= 0 || !(mounts.revents & (POLLPRI | POLLERR)))
        return false;
    char buffer[16 * 1024];
    lseek(m_mounts, 0, SEEK_SET);
    while (read(m_mounts, buffer, sizeof buffer) > 0) {
    }
    return true;
}

} // namespace brindle
