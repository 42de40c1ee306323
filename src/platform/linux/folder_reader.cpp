#include "platform/linux/folder_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace brindle {

FolderReader::FolderReader() : m_buffer(new char[kBufferSize])
{
}

long FolderReader::readChunk(int folderFd)
{
    // A read error ends the listing like its end: what was listed stands.
    return long(getdents64(folderFd, m_buffer.get(), kBufferSize));
}

WalkEntry::Kind FolderReader::kindOf(int folderFd, const char *name, unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return WalkEntry::Kind::Folder;
    case DT_REG:
        return WalkEntry::Kind::RegularFile;
    case DT_LNK:
        return WalkEntry::Kind::SymbolicLink;
    case DT_UNKNOWN:
        break;
    default:
        return WalkEntry::Kind::Other;
    }
    // Some file systems leave the type out; ask without following a link.
    struct stat status {};
    if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return WalkEntry::Kind::Other;
    if (S_ISDIR(status.st_mode))
        return WalkEntry::Kind::Folder;
    if (S_ISREG(status.st_mode))
        return WalkEntry::Kind::RegularFile;
    if (S_ISLNK(status.st_mode))
        return WalkEntry::Kind::SymbolicLink;
    return WalkEntry::Kind::Other;
}

} // namespace brindle
