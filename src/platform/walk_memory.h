#pragma once

#include "platform/directory_walker.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>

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
// Where the system can tell which folders changed (a change watch), a folder
// watched since before its listing was read, with no change told since, is
// trusted without looking at it, and so is a whole subtree of such folders
// under a folder that was itself trusted: an unchanged subtree costs nothing.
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
        bool watched = false;      // since before it was stamped, with no change told since
        quint64 pass = 0;          // the last pass that saw it
        QByteArray entries;        // the wanted entries: kind, length, name
        QByteArray subfolderNames; // each name ended by a NUL, in listing order
    };

    // Tells which watched folders changed since it was last asked.
    class ChangeWatch {
    public:
        virtual ~ChangeWatch() = default;
        // Starts watching the open folder kept at `path`; false when it cannot.
        virtual bool watch(int folderFd, const QByteArray &path) = 0;
        // Appends the paths of the watched folders that changed since the last
        // call; false when changes may have been lost.
        virtual bool takeChanges(QList<QByteArray> &changedPaths) = 0;
    };

    explicit WalkMemory(Filter wanted);
    ~WalkMemory();

    // A walker that can watch folders gives the memory its watch once.
    ChangeWatch *changeWatch() const { return m_watch.get(); }
    void setChangeWatch(std::unique_ptr<ChangeWatch> watch) { m_watch = std::move(watch); }

    void setSettleTime(std::chrono::nanoseconds settleTime) { m_settleTime = settleTime; }
    std::chrono::nanoseconds settleTime() const { return m_settleTime; }

    void beginPass(const QByteArray &startFolder, const WalkOptions &options);
    // After a complete pass the folders it did not see are forgotten; a
    // stopped pass forgets nothing.
    void endPass(bool complete);

    // The folder at `path` when it is kept, settled and still as stamped.
    Folder *recall(const QByteArray &path, const Stamp &stamp);
    // Whether the folder at `path` is kept and watched since before its stamp.
    bool isWatched(const QByteArray &path) const;
    // Whether the subtree at `path` is kept whole, every folder in it watched
    // with no change told; its parent's listing must have been trusted too.
    bool canReplaySubtree(const QByteArray &path) const;
    // The folder at `path` as kept, marked as seen by this pass; null when not kept.
    const Folder *take(const QByteArray &path);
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
    std::unique_ptr<ChangeWatch> m_watch;
    // Folders with an unwatched or unkept folder in their subtree, this pass.
    mutable QSet<QByteArray> m_unwatchedWithin;
};

} // namespace brindle
