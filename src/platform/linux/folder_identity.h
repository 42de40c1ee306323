#pragma once

#include <QtGlobal>

#include <sys/types.h>

#include <optional>

namespace brindle {

// Who an open folder is: its file system, its inode, and the mount it was
// reached through. A bind mount shows a folder of the same file system under
// another mount: only the mount tells it apart, so a walk that must stay on
// its own mount compares both.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    quint64 mountId = 0; // 0: the system does not tell (before Linux 5.8)

    // Whether a folder is on the mount `mountId` of `device`; an unknown
    // mount on either side compares by the device alone.
    bool isOn(dev_t otherDevice, quint64 otherMountId) const
    {
        return device == otherDevice &&
               (mountId == 0 || otherMountId == 0 || mountId == otherMountId);
    }
};

// Nothing when the descriptor cannot be asked.
std::optional<FolderIdentity> identifyFolder(int folderFd);

} // namespace brindle
