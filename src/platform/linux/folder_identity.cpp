/*
 * Asks an open descriptor, through statx with an empty path, which folder it is.
 */
#include "platform/linux/folder_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace brindle {

std::optional<FolderIdentity> identifyFolder(int folderFd)
{
    struct statx status {};
    if (statx(folderFd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &status) != 0)
        return std::nullopt;
    FolderIdentity identity;
    identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = ino_t(status.stx_ino);
    // A kernel that does not know the mount id leaves its bit clear; mountId then stays 0.
    if (status.stx_mask & STATX_MNT_ID)
        identity.mountId = status.stx_mnt_id;
    return identity;
}

} // namespace brindle
