#pragma once

#include "platform/mount_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace brindle {

// Paths the removal never lists, so they can never be deleted from there:
// those that contain one of the protected fragments (letter case aside, "\"
// and "/" alike), those below the system's own folders, and those below the
// program folder. What decides is the place, not the path's text: given the
// mount table, a path is protected when any path of the same place is (a
// bind mount of /usr, or a second mount of a disk mounted below /usr, shows
// /usr's files under another name; they stay /usr's).
class ProtectedPaths {
public:
    // The nine fragments every path is tested against, in their order.
    static QStringList protectedFragments();
    // Twelve more fragments of system update folders, kept out as well.
    static QStringList furtherFragments();
    // The system's own folders, where packages and the system keep their
    // files: their whole trees are protected, but for /run/media, where the
    // desktop mounts removable disks, and /var/tmp, which anyone may write
    // as /tmp. The library folders (/lib, /lib32, /lib64, /libx32) are
    // protected as well.
    static QList<QByteArray> systemFolders();

    // programFolder: the program's own folder, protected with all below it.
    explicit ProtectedPaths(const QByteArray &programFolder = {});

    // The mounts by which paths are judged from now on; without them, by
    // their text alone.
    void setMounts(MountTable mounts) { m_mounts = std::move(mounts); }

    // `path`: absolute, with no symbolic link in it, as a walk gives it.
    bool isProtected(QByteArrayView path) const;

private:
    bool isProtectedName(QByteArrayView path) const;

    MountTable m_mounts;
    QList<QByteArray> m_fragments; // lower-case, "/" for "\"
    QList<QByteArray> m_folders;   // each ending with "/"
};

} // namespace brindle
