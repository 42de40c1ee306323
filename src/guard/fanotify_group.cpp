#include "guard/fanotify_group.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace brindle {

namespace {

constexpr quint64 kPermissionEvents = FAN_OPEN_PERM | FAN_OPEN_EXEC_PERM;

QString failure(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

FanotifyGroup::~FanotifyGroup()
{
    close();
}

QString FanotifyGroup::open()
{
    // Unlimited: a permission event the kernel could not queue would be let
    // through unjudged; the guard bounds what it takes in itself.
    m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK | FAN_UNLIMITED_QUEUE |
                               FAN_UNLIMITED_MARKS,
                           O_RDONLY | O_LARGEFILE | O_CLOEXEC);
    if (m_fd < 0)
        return failure(QStringLiteral("fanotify_init"));
    m_ignoreFlags = FAN_MARK_ADD | FAN_MARK_IGNORED_MASK | FAN_MARK_EVICTABLE;
    return {};
}

QString FanotifyGroup::guardMount(const QByteArray &path, bool opens)
{
    const quint64 mask = opens ? kPermissionEvents : quint64(FAN_OPEN_EXEC_PERM);
    if (::fanotify_mark(m_fd, FAN_MARK_ADD | FAN_MARK_MOUNT, mask, AT_FDCWD, path.constData()) != 0)
        return failure(QStringLiteral("marking the mount of ") + QString::fromLocal8Bit(path));
    return {};
}

bool FanotifyGroup::ignoreUntilModified(int fd) const
{
    // No FAN_MARK_IGNORED_SURV_MODIFY: a write to the file takes the mark
    // away, and the next open is judged again.
    const unsigned flags = m_ignoreFlags.load(std::memory_order_relaxed);
    if (::fanotify_mark(m_fd, flags, kPermissionEvents, fd, nullptr) == 0)
        return true;
    if (errno != EINVAL || !(flags & FAN_MARK_EVICTABLE))
        return false;
    const unsigned pinning = flags & ~unsigned(FAN_MARK_EVICTABLE);
    m_ignoreFlags.store(pinning, std::memory_order_relaxed);
    return ::fanotify_mark(m_fd, pinning, kPermissionEvents, fd, nullptr) == 0;
}

void FanotifyGroup::stopIgnoring(int fd) const
{
    ::fanotify_mark(m_fd, FAN_MARK_REMOVE | FAN_MARK_IGNORED_MASK, kPermissionEvents, fd, nullptr);
}

void FanotifyGroup::forgetIgnored() const
{
    // The inode marks are the ignoring ones; the mounts' marks stay.
    ::fanotify_mark(m_fd, FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);
}

void FanotifyGroup::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace brindle
