/*
 * Works out which mount points to guard. The two folder lists give candidate paths as raw
 * file-name bytes, and mountsOf() reduces them to mount points through the mount table, so several
 * folders on one mount yield one entry.
 */
#include "guard/guarded_places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brindle::guarded_places {

QByteArrayList defaultFolders(const QByteArray &home, const QByteArrayList &removableDisks)
{
    QByteArrayList folders;
    if (!home.isEmpty())
        folders.append(home);
    folders << "/tmp"
            << "/var/tmp"
            << "/dev/shm";
    folders << removableDisks;
    return folders;
}

QByteArrayList removableDisksOf(const QByteArray &userName)
{
    QByteArrayList disks;
    // The name becomes part of a path: ".." would list /run itself, and a slash would reach into
    // some other folder.
    if (userName.isEmpty() || userName.contains('/') || userName.startsWith('.'))
        return disks;
    const QDir media(QStringLiteral("/run/media/") + QFile::decodeName(userName));
    for (const QFileInfo &disk : media.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        disks.append(QFile::encodeName(disk.absoluteFilePath()));
    return disks;
}

QByteArrayList mountsOf(const QByteArrayList &folders, const MountTable &table)
{
    QByteArrayList mounts;
    for (const QByteArray &folder : folders) {
        // The table names real paths: a link on the way is followed first.
        const QByteArray real =
            QFile::encodeName(QFileInfo(QFile::decodeName(folder)).canonicalFilePath());
        // canonicalFilePath() is empty for a missing folder or a dangling link.
        if (real.isEmpty())
            continue;
        const Mount *mount = table.mountOf(real);
        // With /tmp and /var/tmp both on the root mount, the second adds nothing.
        if (mount && !mounts.contains(mount->mountPoint))
            mounts.append(mount->mountPoint);
    }
    return mounts;
}

} // namespace brindle::guarded_places
