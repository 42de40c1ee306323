#pragma once

#include "platform/directory_walker.h"

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <functional>

namespace brindle {

// What walks of one tree keep of each folder's listing, so that the next walk
// of the same tree reads again only the folders that changed. A folder's
// listing changes only with its modification time (an entry added, removed or
// renamed) or its status-change time (its access rights), so a folder whose
// identity and both times are as they were gives back what was kept of it.
// Only the entries the filter wants are kept, with every subfolder's name.
//
// File times are coarse: a change in the same clock tick as the listing could
// leave both times as they were. A listing read while its folder's newest time
// was less than the settle time old is therefore never given back.
//
// A memory serves one start folder and one set of walk options; a walk with
// others forgets everything first. Not thread-safe: one walk at a time.
class WalkMemory {
public:
    using Filter = std::function<bool(QByteArrayView name)>;

    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    struct Folder {
        Stamp stamp;
        bool settled = false;
        quint64 pass = 0;          // the last pass that saw it
        QByteArray entries;        // the wanted entries: kind, length, name
        QByteArray subfolderNames; // each name ended by a NUL, in listing order
    };

    explicit WalkMemory(Filter wanted);

    void setSettleTime(std::chrono::nanoseconds settleTime) { m_settleTime = settleTime; }
    std::chrono::nanoseconds settleTime() const { return m_settleTime; }

    void beginPass(const QByteArray &startFolder, const WalkOptions &options);
    // After a complete pass the folders it did not see are forgotten; a
    // stopped pass forgets nothing.
    void endPass(bool complete);

    // The folder at `path` when it is kept, settled and still as stamped.
    const Folder *recall(const QByteArray &path, const Stamp &stamp);
    // Starts keeping the folder at `path` afresh.
    Folder &remember(const QByteArray &path, const Stamp &stamp, bool settled);
    void forget(const QByteArray &path) { m_folders.remove(path); }

    bool wants(QByteArrayView name) const { return m_wanted(name); }
    static void appendEntry(QByteArray &entries, QByteArrayView name, WalkEntry::Kind kind);
    // Calls `onEntry(name, kind)` for each kept entry until it returns false.
    template <typename OnEntry>
    static bool forEachEntry(const QByteArray &entries, OnEntry &&onEntry)
    {
        for (qsizetype offset = 0; offset < entries.size();) {
            const auto kind = WalkEntry::Kind(entries.at(offset));
            const auto length = qsizetype(static_cast<unsigned char>(entries.at(offset + 1)));
            const QByteArrayView name(entries.constData() + offset + 2, length);
            offset += 2 + length;
            if (!onEntry(name, kind))
                return false;
        }
        return true;
    }

    qsizetype folderCount() const { return m_folders.size(); }
    // How many folders the last pass had to read again.
    qsizetype foldersRead() const { return m_foldersRead; }

private:
    Filter m_wanted;
    std::chrono::nanoseconds m_settleTime = std::chrono::seconds(2);
    QByteArray m_startFolder;
    bool m_enterHiddenFolders = true;
    quint64 m_pass = 0;
    qsizetype m_foldersRead = 0;
    QHash<QByteArray, Folder> m_folders;
};

} // namespace brindle
