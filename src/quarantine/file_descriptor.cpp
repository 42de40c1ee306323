/*
 * Opens the parent folder of an absolute path by walking down from the root, holding one
 * descriptor at a time, so a symbolic link among the folders ends the walk with an error.
 */
#include "quarantine/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace brindle {

void FileDescriptor::reset(int fd)
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
}

ParentFolder openParentFolder(const QByteArray &absolutePath)
{
    ParentFolder parent;
    const qsizetype lastSlash = absolutePath.lastIndexOf('/');
    parent.name = absolutePath.mid(lastSlash + 1);
    if (!absolutePath.startsWith('/') || parent.name.isEmpty() || parent.name == "." ||
        parent.name == "..") {
        parent.error = EINVAL;
        return parent;
    }
    parent.folder.reset(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.folder.isOpen()) {
        parent.error = errno;
        return parent;
    }
    // For "/a/b/c" the parts are "", "a" and "b"; the empty one is skipped. Each child is opened
    // before reset() closes the folder it was opened from.
    for (const QByteArray &part : absolutePath.left(lastSlash).split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        const int next = openat(parent.folder.get(), part.constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            parent.error = errno;
            parent.folder.reset();
            return parent;
        }
        parent.folder.reset(next);
    }
    return parent;
}

} // namespace brindle
