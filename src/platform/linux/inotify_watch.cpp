#include "platform/linux/inotify_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>

namespace brindle {

namespace {

constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

InotifyWatch::InotifyWatch()
    : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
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

bool InotifyWatch::watch(int folderFd, const QByteArray &path)
{
    if (m_inotify < 0)
        return false;
    // The descriptor names the folder however long its path is.
    char byDescriptor[40];
    std::snprintf(byDescriptor, sizeof byDescriptor, "/proc/self/fd/%d", folderFd);
    const int watchFd = inotify_add_watch(m_inotify, byDescriptor, kWatchedChanges);
    if (watchFd < 0)
        return false;
    m_paths.insert(watchFd, path);
    return true;
}

bool InotifyWatch::takeChanges(QList<QByteArray> &changedPaths)
{
    if (m_inotify < 0 || m_mounts < 0)
        return false;
    bool complete = !mountsChanged();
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
            if (path != m_paths.cend())
                changedPaths.append(*path);
            if (event->mask & IN_IGNORED)
                m_paths.remove(event->wd);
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
