#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace brindle {

// Paths the removal never lists, so they can never be deleted from there:
// those that contain one of the protected fragments (letter case aside, "\"
// and "/" alike), those below the system's own folders, and those below the
// program folder.
class ProtectedPaths {
public:
    // The nine fragments every path is tested against, in their order.
    static QStringList protectedFragments();
    // Twelve more fragments of system update folders, kept out as well.
    static QStringList furtherFragments();
    // The system's own folders: their whole trees are protected, but for
    // /run/media, where the desktop mounts removable disks. The library
    // folders (/lib, /lib32, /lib64, /libx32) are protected as well.
    static QList<QByteArray> systemFolders();

    // programFolder: the program's own folder, protected with all below it.
    explicit ProtectedPaths(const QByteArray &programFolder = {});

    bool isProtected(QByteArrayView path) const;

private:
    QList<QByteArray> m_fragments; // lower-case, "/" for "\"
    QList<QByteArray> m_folders;   // each ending with "/"
};

} // namespace brindle
