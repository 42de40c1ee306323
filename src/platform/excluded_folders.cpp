#include "platform/excluded_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brindle {

ExcludedFolders ExcludedFolders::identify(const QList<QByteArray> &paths)
{
    ExcludedFolders folders;
    for (const QByteArray &path : paths) {
        struct stat status {};
        if (!path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            folders.add(quint64(status.st_dev), quint64(status.st_ino));
    }
    return folders;
}

bool ExcludedFolders::covers(QByteArrayView path) const
{
    if (m_folders.isEmpty() || path.isEmpty())
        return false;
    QByteArray start = path.toByteArray();
    struct stat status {};
    if (::stat(start.constData(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        // A file: its folder, where the file really lies (a link followed).
        char *resolved = ::realpath(start.constData(), nullptr);
        if (!resolved)
            return false;
        start = QByteArray(resolved);
        ::free(resolved);
        start.truncate(qMax(start.lastIndexOf('/'), qsizetype(1)));
    }
    // Up through "..", which follows where each folder really lies, not the
    // text of the path; the root is its own parent.
    int fd = ::open(start.constData(), O_RDONLY | O_CLOEXEC | O_PATH | O_DIRECTORY);
    while (fd >= 0 && ::fstat(fd, &status) == 0) {
        if (contains(quint64(status.st_dev), quint64(status.st_ino))) {
            ::close(fd);
            return true;
        }
        const int parent = ::openat(fd, "..", O_RDONLY | O_CLOEXEC | O_PATH | O_DIRECTORY);
        struct stat parentStatus {};
        const bool atRoot =
            parent < 0 || ::fstat(parent, &parentStatus) != 0 ||
            (parentStatus.st_dev == status.st_dev && parentStatus.st_ino == status.st_ino);
        ::close(fd);
        fd = atRoot ? -1 : parent;
        if (atRoot && parent >= 0)
            ::close(parent);
    }
    if (fd >= 0)
        ::close(fd);
    return false;
}

} // namespace brindle
