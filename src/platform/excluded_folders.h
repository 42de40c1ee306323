#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QtGlobal>

#include <utility>

namespace brindle {

// Folders that no walk enters, by who they are (file system and inode), not
// by how they are named: a folder reached through a symbolic link, a bind
// mount or another spelling of its path is the same folder. Paths are
// looked up once, when a walk starts; a walk then asks only of the folders
// it meets, with one look-up in a hash set. Any walker (the scans, the
// removal's search, an on-access check) can share one.
class ExcludedFolders {
public:
    // The folders at `paths` as they are now (a link among them is followed);
    // a path that names no folder is passed over.
    static ExcludedFolders identify(const QList<QByteArray> &paths);

    void add(quint64 device, quint64 inode) { m_folders.insert({device, inode}); }
    bool contains(quint64 device, quint64 inode) const
    {
        return !m_folders.isEmpty() && m_folders.contains({device, inode});
    }
    bool isEmpty() const { return m_folders.isEmpty(); }
    qsizetype size() const { return m_folders.size(); }

    // Whether `path` is one of the folders or lies anywhere below one, as the
    // path resolves now: each folder from it up to the root is looked at.
    bool covers(QByteArrayView path) const;

    friend bool operator==(const ExcludedFolders &, const ExcludedFolders &) = default;

private:
    QSet<std::pair<quint64, quint64>> m_folders;
};

} // namespace brindle
