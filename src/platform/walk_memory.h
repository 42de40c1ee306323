#pragma once

#include "platform/directory_walker.h"
#include "platform/excluded_folders.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace brindle {

// What walks of one tree keep of each folder, so that the next walk of the
// same tree reads again only the folders that changed, and does not even
// visit a subtree in which nothing changed.
//
// Of each folder it keeps the listing (only the entries the filter wants, and
// every subfolder's name) and, from a visitor that summarizes, the summary of
// its subtree. A folder's listing changes only with its modification time (an
// entry added, removed or renamed) or its status-change time (its access
// rights), so a folder whose identity and both times are as they were gives
// back the listing kept of it. File times are coarse: a change in the same
// clock tick as the listing could leave both times as they were. A listing
// read while its folder's newest time was less than the settle time old is
// therefore never given back by its times.
//
// Where the system can tell which folders changed (a change watch), a folder
// watched since before its listing was read, with no change told since, gives
// its listing back however recent it is; and a subtree of such folders, every
// one of them kept, is given back whole without looking at it, by its
// summary: an unchanged subtree costs nothing. A change told marks the folder
// and every folder above it until a walk has been through them all.
//
// With an inspector in the walk options, the memory also keeps the looks of
// the files the inspector read, beside their names. A file's content can
// change while its folder's listing stays as it was, so such a folder's
// files are trusted only where a watch that also hears writes to them has
// been on since they were looked at, with nothing told since; a folder
// looked at by its times is read again on every walk, and a file whose
// status (identity, size and times) is as its settled look recorded keeps
// that look without being read. A change of the inspector's key trusts no
// kept subtree until a complete walk has looked at every file again.
//
// A memory serves one start folder and one set of walk options (the excluded
// folders among them); a walk with others forgets everything first, so that
// nothing of a folder excluded since stays kept. Not thread-safe: one walk at a time, whose
// memory work happens on one thread (only the change watch is shared).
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
        bool watchRefused = false; // the change watch cannot watch it: it is looked at by its times
        QByteArray entries;        // the wanted entries: kind, length, name, look
        QByteArray subfolderNames; // each name ended by a NUL, in listing order
        // What the visitor made of the subtree when it was last walked
        // through, under that visitor's summary key.
        std::shared_ptr<const WalkSummary> summary;
        quint64 summaryKey = 0;
        // The folders of the subtree that must be looked at on every walk:
        // those without a watch, and subfolders that are listed but not kept
        // (unreadable, on another file system). Unknown, so at least one,
        // until the subtree has been walked through.
        quint32 untrustedBelow = 1;
        // The key of the inspector its files were looked at for; 0: none.
        quint64 lookKey = 0;
    };

    // Tells which watched folders changed since it was last asked.
    class ChangeWatch {
    public:
        virtual ~ChangeWatch() = default;
        // Starts watching the open folder kept at `path`, on the file system
        // `device` (its st_dev); false when it cannot. Walks on several threads
        // call it from each of them.
        virtual bool watch(int folderFd, quint64 device, const QByteArray &path) = 0;
        // The folder kept at `path` is no longer kept.
        virtual void unwatch(const QByteArray &path) = 0;
        // Appends the paths of the watched folders that changed since the last
        // call; false when changes may have been lost.
        virtual bool takeChanges(QList<QByteArray> &changedPaths) = 0;
        // Whether a write to a watched folder's file counts as a change of
        // the folder. Only then may the looks of its files stand unlooked at.
        virtual bool hearsFileWrites() const { return false; }
    };

    // `wanted` names the entries to keep of each folder; without one, the
    // visitor of each walk tells, entry by entry (WalkVisitor::keepsLastEntry),
    // so that what it matches is matched once.
    explicit WalkMemory(Filter wanted = {});
    ~WalkMemory();

    // A walker that can watch folders gives the memory its watch once.
    ChangeWatch *changeWatch() const { return m_watch.get(); }
    void setChangeWatch(std::unique_ptr<ChangeWatch> watch) { m_watch = std::move(watch); }
    // Whether the watch a walker gives is to hear writes to the files as
    // well: a memory of walks that read contents needs it (and has it unless
    // told otherwise); one of names alone is spared the events.
    void setFileWritesMatter(bool matter) { m_fileWritesMatter = matter; }
    bool fileWritesMatter() const { return m_fileWritesMatter; }
    bool hearsFileWrites() const { return m_watch && m_watch->hearsFileWrites(); }

    void setSettleTime(std::chrono::nanoseconds settleTime) { m_settleTime = settleTime; }
    std::chrono::nanoseconds settleTime() const { return m_settleTime; }
    // Whether a listing begun at `listingStartNs` may later be trusted by the
    // folder's times.
    bool isSettled(const Stamp &stamp, qint64 listingStartNs) const;

    void beginPass(const QByteArray &startFolder, const WalkOptions &options);
    // After a complete pass the changes told are all followed; a stopped
    // pass leaves them for the next one.
    void endPass(bool complete);
    bool isEmpty() const { return m_folders.isEmpty(); }

    const Folder *find(const QByteArray &path) const;
    // The folder at `path` when it is kept, still as stamped, and settled or
    // watched with no change told.
    Folder *recall(const QByteArray &path, const Stamp &stamp);
    // Whether the folder at `path` is kept and watched since before its stamp.
    bool isWatched(const QByteArray &path) const;
    // The folder at `path` when its whole subtree may be given back without
    // looking at it: kept, every folder in it kept and watched, no change
    // told in it. The caller vouches that the path still leads to the folder
    // kept there (its parent's listing was trusted, or its stamp is as kept).
    const Folder *unchangedSubtree(const QByteArray &path) const;

    // Reading the folder at `path` afresh, its files looked at for the
    // inspector of `lookKey` (0: none): what was kept of it is replaced by
    // what keep() is given, and at endListing() the subfolders it no longer
    // lists are forgotten, with everything below them. The reference is good
    // until the next call that adds or forgets a folder.
    Folder &beginListing(const QByteArray &path, const Stamp &stamp, bool settled, bool watched,
                         bool watchRefused, quint64 lookKey = 0);
    // Keeps an entry the filter wants (without a filter: that the visitor
    // kept, `visitorKeeps`), and every file with a look.
    void keep(Folder &folder, QByteArrayView name, WalkEntry::Kind kind, bool visitorKeeps,
              const FileLook *look = nullptr) const;
    // During a listing: the look kept of the file `name` when the folder was
    // listed before, for the same inspector; null when there is none.
    const FileLook *previousLook(QByteArrayView name);
    // An incomplete listing forgets the folder and everything below it.
    void endListing(const QByteArray &path, bool complete);
    // The walk has been through the folder at `path` and everything below it:
    // keeps `summary` for it, made under `summaryKey`.
    void folderDone(const QByteArray &path, std::shared_ptr<const WalkSummary> summary,
                    quint64 summaryKey);
    // The folder at `path` could not be entered: it and everything below it go.
    void forgetSubtree(const QByteArray &path);

    // The path of the subfolder `name` of the folder at `folderPath`.
    static QByteArray childPath(const QByteArray &folderPath, QByteArrayView name);

    static void appendEntry(QByteArray &entries, QByteArrayView name, WalkEntry::Kind kind,
                            const FileLook *look = nullptr);
    // Calls `onEntry(name, kind, look)` for each kept entry until it returns
    // false; `look` is null for an entry kept without one.
    template <typename OnEntry>
    static bool forEachEntry(const QByteArray &entries, OnEntry &&onEntry)
    {
        FileLook look;
        for (qsizetype offset = 0; offset < entries.size();) {
            const auto tag = static_cast<unsigned char>(entries.at(offset));
            const auto length = qsizetype(static_cast<unsigned char>(entries.at(offset + 1)));
            const QByteArrayView name(entries.constData() + offset + 2, length);
            offset += 2 + length;
            const FileLook *kept = nullptr;
            if (tag & kEntryHasLook) {
                std::memcpy(&look, entries.constData() + offset, sizeof look);
                offset += qsizetype(sizeof look);
                kept = &look;
            }
            if (!onEntry(name, WalkEntry::Kind(tag & ~kEntryHasLook), kept))
                return false;
        }
        return true;
    }
    // Calls `onName(name)` for each name of a folder's subfolder list.
    template <typename OnName>
    static void forEachSubfolder(const QByteArray &names, OnName &&onName)
    {
        for (qsizetype start = 0; start < names.size();) {
            const qsizetype end = names.indexOf('\0', start);
            onName(QByteArrayView(names.constData() + start, end - start));
            start = end + 1;
        }
    }

    qsizetype folderCount() const { return m_folders.size(); }
    // How many folders the last pass had to read again.
    qsizetype foldersRead() const { return m_foldersRead; }

private:
    static constexpr unsigned char kEntryHasLook = 0x80;

    Filter m_wanted;
    std::chrono::nanoseconds m_settleTime = std::chrono::seconds(2);
    QByteArray m_startFolder;
    bool m_enterHiddenFolders = true;
    ExcludedFolders m_excluded;
    qsizetype m_foldersRead = 0;
    QHash<QByteArray, Folder> m_folders;
    std::unique_ptr<ChangeWatch> m_watch;
    bool m_fileWritesMatter = true;
    // Folders with a change told in their subtree that no complete pass has
    // been through yet.
    QSet<QByteArray> m_changedWithin;
    // Changes were lost: nothing is trusted by its watch until a complete pass.
    bool m_trustNothing = false;
    // The inspector's key of the last walk, and whether a complete walk has
    // looked at every file under it since it changed.
    quint64 m_lookKey = 0;
    bool m_looksStale = false;
    // The folder being read afresh, the subfolders and entries it listed
    // before, and an index of the looks among those entries, made when
    // first asked.
    QByteArray m_listingPath;
    QByteArray m_previousSubfolderNames;
    QByteArray m_previousEntries;
    quint64 m_previousLookKey = 0;
    std::optional<QHash<QByteArrayView, FileLook>> m_previousLooks;
};

} // namespace brindle
