#include "platform/linux/mount_table_drives.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/sysmacros.h>

namespace brindle {

namespace {

bool isNetworkFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> network = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                             "fuse.sshfs", "9p",   "afs",  "ceph", "glusterfs"};
    return network.contains(type);
}

bool isDrive(const Mount &mount)
{
    // Block devices have a non-zero major number; read-only package images
    // (squashfs snaps) are not places where downloads land.
    const bool disk = major(dev_t(mount.device)) != 0 && mount.type != "squashfs";
    return disk || isNetworkFileSystem(mount.type);
}

} // namespace

MountTableDrives::MountTableDrives(QString mountInfoPath)
    : m_mountInfoPath(std::move(mountInfoPath))
{
}

QByteArray MountTableDrives::readMountInfo() const
{
    QFile file(m_mountInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4 * 1024 * 1024);
}

QStringList MountTableDrives::logicalDriveRoots() const
{
    const QByteArray mountInfo = readMountInfo();
    if (mountInfo.isEmpty())
        return {};
    // A container's bind-mounted single files (/etc/hosts and the like) are
    // mount points too, but not roots to walk.
    QStringList roots = drivesFromMountInfo(mountInfo);
    roots.removeIf([](const QString &root) { return !QFileInfo(root).isDir(); });
    return roots;
}

MountTable MountTableDrives::mountTable() const
{
    return MountTable::fromMountInfo(readMountInfo());
}

QStringList MountTableDrives::drivesFromMountInfo(const QByteArray &mountInfo)
{
    const MountTable table = MountTable::fromMountInfo(mountInfo);
    // The candidates in the order of the list: "/" first, whatever its kind.
    QList<const Mount *> candidates;
    const Mount *system = table.mountOf("/");
    if (system)
        candidates.append(system);
    for (const Mount &mount : table.mounts()) {
        if (isDrive(mount) && &mount != system)
            candidates.append(&mount);
    }
    // A mount whose files another candidate shows as well is no drive of its
    // own; of two that show each other's (one root, mounted twice), the first.
    auto shownByAnother = [&](qsizetype index) {
        const Mount &mount = *candidates.at(index);
        for (qsizetype other = 0; other < candidates.size(); ++other) {
            const Mount &drive = *candidates.at(other);
            if (other != index && table.covers(drive, mount) &&
                (other < index || !table.covers(mount, drive)))
                return true;
        }
        return false;
    };
    QStringList roots{QStringLiteral("/")};
    for (qsizetype index = system ? 1 : 0; index < candidates.size(); ++index) {
        const QString root = QFile::decodeName(candidates.at(index)->mountPoint);
        if (!roots.contains(root) && !shownByAnother(index))
            roots.append(root);
    }
    return roots;
}

} // namespace brindle
