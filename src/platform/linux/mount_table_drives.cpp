#include "platform/linux/mount_table_drives.h"

#include "platform/path_text.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace brindle {

namespace {

// Mount points escape blanks, tabs, newlines and backslashes as \ooo.
QString unescapeMountPoint(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code >= 0 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return path_text::fromBytes(out);
}

bool isNetworkFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> network = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                             "fuse.sshfs", "9p",   "afs",  "ceph", "glusterfs"};
    return network.contains(type);
}

bool isDiskFileSystem(const QByteArray &deviceNumbers, const QByteArray &type)
{
    // Block devices have a non-zero major number; read-only package images
    // (squashfs snaps) are not places where downloads land.
    return !deviceNumbers.startsWith("0:") && type != "squashfs";
}

} // namespace

MountTableDrives::MountTableDrives(QString mountInfoPath)
    : m_mountInfoPath(std::move(mountInfoPath))
{
}

QStringList MountTableDrives::logicalDriveRoots() const
{
    QFile file(m_mountInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A container's bind-mounted single files (/etc/hosts and the like) are
    // mount points too, but not roots to walk.
    QStringList roots = drivesFromMountInfo(file.read(4 * 1024 * 1024));
    roots.removeIf([](const QString &root) {
        struct stat status {};
        return ::stat(path_text::toBytes(root).constData(), &status) != 0 ||
               !S_ISDIR(status.st_mode);
    });
    return roots;
}

QStringList MountTableDrives::drivesFromMountInfo(const QByteArray &mountInfo)
{
    QStringList roots{QStringLiteral("/")};
    QSet<QString> seen{roots.first()};
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 0 || separator + 1 >= fields.size())
            continue;
        const QByteArray &deviceNumbers = fields[2];
        const QByteArray &type = fields[separator + 1];
        if (!isDiskFileSystem(deviceNumbers, type) && !isNetworkFileSystem(type))
            continue;
        const QString mountPoint = unescapeMountPoint(fields[4]);
        if (mountPoint.isEmpty() || seen.contains(mountPoint))
            continue;
        seen.insert(mountPoint);
        roots.append(mountPoint);
    }
    return roots;
}

} // namespace brindle
