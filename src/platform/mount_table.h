#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace brindle {

// One line of the kernel's mount table (/proc/self/mountinfo): which folder
// of which file system shows at which mount point. Every mount of one file
// system (a second mount of a device, a bind mount of a folder of it) has the
// same device numbers and differs in its root and its mount point.
struct Mount {
    int id = 0;
    int parentId = 0;
    quint64 device = 0;    // makedev(major, minor) of the file system
    QByteArray root;       // the folder of the file system shown there; "/" for all of it
    QByteArray mountPoint; // absolute, raw bytes
    QByteArray type;       // "ext4", "nfs4", "fuse.sshfs", ...
};

// The mount table as read at one moment: which mount a path lies on, and every
// other path at which the same place of its file system shows. A place is what
// it is whichever of its paths names it: a bind mount of a system folder, or a
// second mount of a disk mounted inside one, shows the system folder's files
// under another path.
class MountTable {
public:
    MountTable() = default;
    // Lines that do not parse are left out.
    static MountTable fromMountInfo(const QByteArray &text);
    // This process's mount table; empty when it cannot be read.
    static MountTable readOwn();

    bool isEmpty() const { return m_mounts.isEmpty(); }
    const QList<Mount> &mounts() const { return m_mounts; }

    // The mount an absolute path, with no symbolic link in it, lies on: the
    // deepest mount point at or above it, the one mounted last where several
    // are mounted on one point. Null when the table has none.
    const Mount *mountOf(QByteArrayView path) const;
    // The path itself, then the path of the same place through every mount of
    // its file system whose root holds it, in table order (the path itself
    // again among them). Only the path itself when its mount is unknown.
    QList<QByteArray> namesOf(QByteArrayView path) const;
    // Whether everything `mount` shows is shown by `through` as well, at
    // places no other mount hides: one walk of `through` covers `mount`.
    bool covers(const Mount &through, const Mount &mount) const;

    // Paths compared folder by folder: "/a/b" is inside "/a" and "/a/b", not
    // inside "/a/bc". A trailing "/" makes no difference.
    static bool isAtOrBelow(QByteArrayView path, QByteArrayView folder);

private:
    QList<Mount> m_mounts;
};

} // namespace brindle
