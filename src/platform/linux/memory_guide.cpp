#include "platform/linux/memory_guide.h"

#include "platform/linux/file_look.h"
#include "platform/linux/folder_facts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

namespace brindle {

MemoryGuide::MemoryGuide(WalkMemory &memory, WalkVisitor &visitor, FolderReader &reader,
                         const FileInspector *inspector)
    : m_memory(memory), m_visitor(visitor), m_reader(reader), m_summaryKey(visitor.summaryKey()),
      m_inspector(inspector), m_lookKey(inspector ? inspector->key() : 0)
{
}

bool MemoryGuide::summaryHolds(const WalkMemory::Folder &kept) const
{
    return m_summaryKey != 0 && kept.summaryKey == m_summaryKey && kept.summary;
}

// Whether what was kept of a folder still stands for its files: always when
// nothing reads them; else only when a watch, which hears writes to them too,
// has been on since they were looked at under the inspector's present key.
// A folder looked at by its times may hold a file written since, and is read
// again.
bool MemoryGuide::looksHold(const WalkMemory::Folder &kept, bool watchedSinceKept) const
{
    return !m_inspector ||
           (watchedSinceKept && m_memory.hearsFileWrites() && kept.lookKey == m_lookKey);
}

// A kept look goes to the visitor only when made for this walk's inspector.
const FileLook *MemoryGuide::lookToGive(const WalkMemory::Folder &kept, const FileLook *look) const
{
    return m_inspector && kept.lookKey == m_lookKey ? look : nullptr;
}

MemoryGuide::Recall MemoryGuide::replayStart(int folderFd, const QByteArray &path)
{
    if (path.size() > kLongestKeptPath)
        return Recall::NotKept;
    const WalkMemory::Folder *kept = m_memory.unchangedSubtree(path);
    struct stat status {};
    if (!kept || fstat(folderFd, &status) != 0 || stampOf(status) != kept->stamp)
        return Recall::NotKept;
    return giveSubtree(path, *kept) ? Recall::Replayed : Recall::Stopped;
}

bool MemoryGuide::list(int folderFd, dev_t device, const QByteArray &path,
                       QByteArray &subfolderNames, bool &trusted, bool &entered)
{
    const bool wasWatched = m_memory.isWatched(path);
    const std::optional<FolderFacts> facts =
        factsBeforeListing(folderFd, device, path, m_memory, wasWatched);
    if (!facts) {
        // A folder that cannot even be stamped gives nothing, as an unreadable one.
        m_memory.forgetSubtree(path);
        return true;
    }
    entered = true;
    WalkMemory::Folder *kept = m_memory.recall(path, facts->stamp);
    if (kept && looksHold(*kept, wasWatched)) {
        kept->watched = facts->watched;
        kept->watchRefused = facts->watchRefused;
        trusted = true;
        subfolderNames = kept->subfolderNames;
        if (m_summaryKey != 0)
            m_visitor.folderEntered(path, kept->summary.get());
        return replayOwnEntries(path, *kept);
    }
    if (!readAfresh(folderFd, device, path, *facts, wasWatched))
        return false;
    subfolderNames = m_memory.find(path)->subfolderNames;
    return true;
}

bool MemoryGuide::readAfresh(int folderFd, dev_t device, const QByteArray &path,
                             const FolderFacts &facts, bool wasWatched)
{
    bool watched = facts.watched;
    bool watchRefused = facts.watchRefused;
    if (wasWatched) {
        // Another folder under this name, or changed: the watch kept from
        // before vouched for the old listing, so it is set again for this one.
        WalkMemory::ChangeWatch *watch = m_memory.changeWatch();
        watched = watch && watch->watch(folderFd, device, path);
        watchRefused = !watched;
    }
    const WalkMemory::Folder *before = m_memory.find(path);
    const std::shared_ptr<const WalkSummary> previous = before ? before->summary : nullptr;
    WalkMemory::Folder &fresh =
        m_memory.beginListing(path, facts.stamp, facts.settled, watched, watchRefused, m_lookKey);
    if (m_summaryKey != 0)
        m_visitor.folderEntered(path, previous.get());
    WalkEntry entry;
    entry.folderPath = path;
    const qint64 settledBefore = m_inspector ? settledBeforeNow(&m_memory) : 0;
    std::optional<FileLook> look;
    const bool complete =
        m_reader.forEach(folderFd, [&](QByteArrayView name, WalkEntry::Kind kind) {
            if (m_visitor.stopRequested())
                return false;
            entry.name = name;
            entry.kind = kind;
            // A file whose status is as its settled look recorded is not read again.
            look = m_inspector && kind == WalkEntry::Kind::RegularFile
                       ? lookAtFile(folderFd, path, name.data(), device, *m_inspector,
                                    m_memory.previousLook(name), settledBefore)
                       : std::nullopt;
            entry.look = look ? &*look : nullptr;
            m_visitor.visit(entry);
            m_memory.keep(fresh, name, kind, m_visitor.keepsLastEntry(), entry.look);
            return true;
        });
    m_memory.endListing(path, complete);
    return complete;
}

MemoryGuide::Recall MemoryGuide::replaySubfolder(int parentFd, bool parentTrusted,
                                                 const AncestorLink *ancestors, dev_t device,
                                                 const QByteArray &path, const char *name)
{
    if (path.size() > kLongestKeptPath)
        return Recall::NotKept;
    const WalkMemory::Folder *unchanged = m_memory.unchangedSubtree(path);
    if (unchanged && parentTrusted)
        return giveSubtree(path, *unchanged) ? Recall::Replayed : Recall::Stopped;
    // A kept folder without subfolders of its own may be looked at by its
    // times; one whose watch told a change, or that has no watch yet, is
    // listed instead, so that it is watched.
    const WalkMemory::Folder *kept = m_memory.find(path);
    const bool keptLeaf = kept && kept->subfolderNames.isEmpty() &&
                          (kept->watched || kept->watchRefused || !m_memory.changeWatch()) &&
                          looksHold(*kept, kept->watched);
    if (!unchanged && !keptLeaf)
        return Recall::NotKept;
    // The folder under this name must still be the one kept: one status
    // call tells.
    struct stat status {};
    if (fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_dev != device || AncestorLink::contains(ancestors, status.st_dev, status.st_ino))
        return Recall::NotKept;
    const WalkMemory::Stamp stamp = stampOf(status);
    if (unchanged)
        return unchanged->stamp == stamp
                   ? (giveSubtree(path, *unchanged) ? Recall::Replayed : Recall::Stopped)
                   : Recall::NotKept;
    const WalkMemory::Folder *leaf = m_memory.recall(path, stamp);
    if (!leaf)
        return Recall::NotKept;
    if (m_summaryKey != 0)
        m_visitor.folderEntered(path, leaf->summary.get());
    if (!replayOwnEntries(path, *leaf))
        return Recall::Stopped;
    folderLeft(path);
    return Recall::Replayed;
}

void MemoryGuide::folderLeft(const QByteArray &path, bool complete)
{
    std::shared_ptr<const WalkSummary> summary;
    if (m_summaryKey != 0)
        summary = m_visitor.folderLeft(path);
    if (complete)
        m_memory.folderDone(path, std::move(summary), m_summaryKey);
    else
        m_memory.forgetSubtree(path);
}

bool MemoryGuide::giveSubtree(const QByteArray &path, const WalkMemory::Folder &kept)
{
    if (summaryHolds(kept)) {
        m_visitor.subtreeUnchanged(path, *kept.summary);
        return true;
    }
    return replayKeptSubtree(path);
}

bool MemoryGuide::replayOwnEntries(const QByteArray &path, const WalkMemory::Folder &kept)
{
    if (summaryHolds(kept)) {
        m_visitor.ownEntriesUnchanged(*kept.summary);
        return true;
    }
    WalkEntry entry;
    entry.folderPath = path;
    return WalkMemory::forEachEntry(
        kept.entries, [&](QByteArrayView name, WalkEntry::Kind kind, const FileLook *look) {
            if (m_visitor.stopRequested())
                return false;
            entry.name = name;
            entry.kind = kind;
            entry.look = lookToGive(kept, look);
            m_visitor.visit(entry);
            return true;
        });
}

// Replays an unchanged subtree whose summary does not hold (the visitor
// looks for other names now) from the listings kept, folder by folder in the
// walk's order, without a system call; the visitor summarizes it afresh.
bool MemoryGuide::replayKeptSubtree(const QByteArray &root)
{
    struct Pending {
        QByteArray path;
        QByteArray subfolderNames;
        qsizetype next = 0;
    };
    std::vector<Pending> pending;
    auto enter = [&](const QByteArray &path) {
        const WalkMemory::Folder *folder = m_memory.find(path);
        if (!folder)
            return true;
        if (summaryHolds(*folder)) {
            m_visitor.subtreeUnchanged(path, *folder->summary);
            return true;
        }
        if (m_summaryKey != 0)
            m_visitor.folderEntered(path, folder->summary.get());
        if (!replayOwnEntries(path, *folder))
            return false;
        pending.push_back(Pending{path, folder->subfolderNames, 0});
        return true;
    };
    if (!enter(root))
        return false;
    while (!pending.empty()) {
        Pending &top = pending.back();
        if (top.next >= top.subfolderNames.size()) {
            folderLeft(top.path);
            pending.pop_back();
            continue;
        }
        if (m_visitor.stopRequested())
            return false;
        const qsizetype end = top.subfolderNames.indexOf('\0', top.next);
        const QByteArrayView name(top.subfolderNames.constData() + top.next, end - top.next);
        top.next = end + 1;
        if (!enter(WalkMemory::childPath(top.path, name)))
            return false;
    }
    return true;
}

} // namespace brindle
