#pragma once

#include "platform/mount_table.h"

#include <QStringList>

namespace brindle {

// The roots a full scan walks: the system's root first, then the mount points
// of the other disk and network file systems, each file system once. Empty
// when none can be found.
class Drives {
public:
    virtual ~Drives() = default;
    virtual QStringList logicalDriveRoots() const = 0;
    // The mounts as they are now, which tell what a path really is (see
    // ProtectedPaths). Drives that know none tell none.
    virtual MountTable mountTable() const { return {}; }
};

} // namespace brindle
