#include "platform/linux/nofollow_file_remover.h"

#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brindle {

namespace {

using Outcome = FileRemover::Outcome;
using Result = FileRemover::Result;

Result result(Outcome outcome, const char *reason)
{
    return Result{outcome, QString::fromLatin1(reason)};
}

// What an error of openat, fstatat or unlinkat means for the user.
Result fromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return result(Outcome::Gone, "it no longer exists");
    case ENOTDIR:
    case ELOOP:
        return result(Outcome::Changed, "a folder of its path was replaced since the search");
    case EACCES:
    case EPERM:
    case EROFS:
        return result(Outcome::NoRights, "permission denied");
    case EBUSY:
    case ETXTBSY:
        return result(Outcome::InUse, "it is in use");
    case EISDIR:
        return result(Outcome::IsFolder, "it is a folder");
    default:
        return Result{Outcome::Failed, QString::fromLocal8Bit(strerror(error))};
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Result NoFollowFileRemover::remove(const FileIdentity &file)
{
    const QByteArray &path = file.path;
    if (!path.startsWith('/') || path.endsWith('/'))
        return result(Outcome::Failed, "it has no absolute file path");
    const qsizetype lastSlash = path.lastIndexOf('/');
    const QByteArray name = path.mid(lastSlash + 1);
    if (name == "." || name == "..")
        return result(Outcome::Failed, "it has no absolute file path");

    Descriptor folder(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return fromErrno(errno);
    // Down the path one folder at a time, never through a symbolic link.
    for (const QByteArray &part : path.left(lastSlash).split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        const int next =
            openat(folder.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return fromErrno(errno);
        folder.reset(next);
    }

    struct stat status {};
    if (fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return fromErrno(errno);
    if (quint64(status.st_dev) != file.device || quint64(status.st_ino) != file.inode)
        return result(Outcome::Changed, "it is no longer the file that was found");
    if (S_ISDIR(status.st_mode))
        return result(Outcome::IsFolder, "it is a folder");
    // A pipe, a socket or a device node named like a detected file is not
    // one, and another program may depend on it.
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return result(Outcome::Failed, "it is not a file but a pipe, socket or device");
    if (unlinkat(folder.get(), name.constData(), 0) != 0)
        return fromErrno(errno);
    return Result{Outcome::Deleted, {}};
}

} // namespace brindle
