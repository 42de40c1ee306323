#pragma once

#include "platform/drives.h"

#include <QByteArray>
#include <QString>

namespace brindle {

// Drive roots from the kernel's mount table (/proc/self/mountinfo): "/" first,
// then the mount points of block-device and network file systems, in table
// order. Pseudo file systems (proc, sysfs, tmpfs, cgroup, ...) are not drives.
// A file system is one drive however often it is mounted: a second mount of
// a device, or a bind mount of a folder that another of its drives already
// shows, is left out, so that a walk of every drive reads each file once.
class MountTableDrives final : public Drives {
public:
    explicit MountTableDrives(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"));
    QStringList logicalDriveRoots() const override;
    MountTable mountTable() const override;

    // The same selection from the text of a mountinfo file; exposed for tests.
    static QStringList drivesFromMountInfo(const QByteArray &mountInfo);

private:
    QByteArray readMountInfo() const;

    QString m_mountInfoPath;
};

} // namespace brindle
