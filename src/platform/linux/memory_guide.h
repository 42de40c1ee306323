#pragma once

#include "platform/linux/folder_reader.h"
#include "platform/linux/walk_sink.h"
#include "platform/walk_memory.h"

#include <QByteArray>

#include <sys/types.h>

namespace brindle {

// The memory's side of a walk through it on one thread: which folders the
// walk reads and which it gives back from the memory, what it keeps of what
// it reads, and where the visitor's summaries go. The SubtreeWalk asks it at
// each folder; it talks to the visitor directly.
class MemoryGuide {
public:
    enum class Recall { NotKept, Replayed, Stopped };

    // `inspector`: the walk's, if it has one.
    MemoryGuide(WalkMemory &memory, WalkVisitor &visitor, FolderReader &reader,
                const FileInspector *inspector = nullptr);

    // The start folder, open: gives its whole subtree back when nothing in it
    // changed. NotKept: the walk lists it.
    Recall replayStart(int folderFd, const QByteArray &path);
    // Lists the open folder at `path`, from the memory when it is as kept,
    // else afresh and kept. Gives the subfolders to enter, whether the
    // listing came from the memory, and whether the folder was entered (one
    // that cannot be stamped gives nothing). False when a stop was requested.
    bool list(int folderFd, dev_t device, const QByteArray &path, QByteArray &subfolderNames,
              bool &trusted, bool &entered);
    // The subfolder `name` of an open folder, at `path`, about to be entered:
    // given back from the memory where that is sound. The parent's listing
    // was trusted, or the subfolder's stamp must be as kept.
    Recall replaySubfolder(int parentFd, bool parentTrusted, const AncestorLink *ancestors,
                           dev_t device, const QByteArray &path, const char *name);
    // The subfolder at `path` could not be entered.
    void subfolderSkipped(const QByteArray &path) { m_memory.forgetSubtree(path); }
    // The walk leaves a folder that list() listed, everything below it done;
    // or, not `complete`, cut short because it moved away during the walk.
    void folderLeft(const QByteArray &path, bool complete = true);

private:
    bool giveSubtree(const QByteArray &path, const WalkMemory::Folder &kept);
    bool replayKeptSubtree(const QByteArray &path);
    bool replayOwnEntries(const QByteArray &path, const WalkMemory::Folder &kept);
    bool readAfresh(int folderFd, dev_t device, const QByteArray &path, const FolderFacts &facts,
                    bool wasWatched);
    bool summaryHolds(const WalkMemory::Folder &kept) const;
    bool looksHold(const WalkMemory::Folder &kept, bool watchedSinceKept) const;
    const FileLook *lookToGive(const WalkMemory::Folder &kept, const FileLook *look) const;

    WalkMemory &m_memory;
    WalkVisitor &m_visitor;
    FolderReader &m_reader;
    const quint64 m_summaryKey; // 0: the visitor does not summarize
    const FileInspector *m_inspector;
    const quint64 m_lookKey; // 0: no inspector
};

} // namespace brindle
