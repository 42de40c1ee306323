#pragma once

#include "platform/directory_walker.h"
#include "platform/walk_memory.h"

#include <sys/types.h>

#include <memory>

namespace brindle {

// One folder on the way down from the walk's start, as a shared chain, so that
// a part of the walk carried on by another thread still knows every folder
// above it (a bind mount can lead back into the tree being walked).
struct AncestorLink {
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<const AncestorLink> parent;
    quint64 mountId = 0; // the walk's mount (see FolderIdentity)

    static bool contains(const AncestorLink *link, dev_t device, ino_t inode)
    {
        for (; link; link = link->parent.get()) {
            if (link->inode == inode && link->device == device)
                return true;
        }
        return false;
    }
};

// What a walk that records into a memory learns of a folder before it reads
// its listing: who the folder is and when it last changed, whether that
// listing may later be trusted by those times, and whether a change watch
// was set on it for this listing.
struct FolderFacts {
    WalkMemory::Stamp stamp;
    bool settled = false;
    bool watched = false;
    bool watchRefused = false;
};

// Where a SubtreeWalk delivers what it finds: to a visitor directly, or into
// a stream that an ordered consumer reads on another thread.
class WalkSink {
public:
    virtual ~WalkSink() = default;
    // Asked where the visitor is asked: before every entry and before every
    // subfolder is entered.
    virtual bool stopRequested() = 0;
    // A folder's listing begins; its entries follow with this folder path. A
    // walk that records tells what it learnt of the folder; null for a folder
    // it does not keep.
    virtual void folderStarted(QByteArrayView folderPath, const FolderFacts *facts)
    {
        Q_UNUSED(folderPath);
        Q_UNUSED(facts);
    }
    virtual void visit(const WalkEntry &entry) = 0;
    // As WalkVisitor::folderUnreadable.
    virtual void folderUnreadable(QByteArrayView folderPath, int error) = 0;
    // A subfolder about to be entered, already opened and checked. True when
    // the sink takes it over, descriptor and all, to walk it elsewhere; its
    // findings must then come out exactly where this walk would have put them.
    virtual bool takeOver(int folderFd, const QByteArray &folderPath,
                          std::shared_ptr<const AncestorLink> ancestors)
    {
        Q_UNUSED(folderFd);
        Q_UNUSED(folderPath);
        Q_UNUSED(ancestors);
        return false;
    }

    // Handing out ahead of its turn: a subfolder of a folder above the one
    // being walked, taken over (as takeOver) while its findings belong later
    // in this walk. Whether someone is idle to take one, so that the walk
    // opens none for nothing; the handed subfolder's mark (null: not taken,
    // the descriptor stays the walk's); and, when the walk reaches it, where
    // its findings go, or that they go nowhere (the walk skipped that part).
    using HandOff = const void *;
    virtual bool wantsWorkAhead() { return false; }
    virtual HandOff handOverAhead(int folderFd, const QByteArray &folderPath,
                                  std::shared_ptr<const AncestorLink> ancestors)
    {
        Q_UNUSED(folderFd);
        Q_UNUSED(folderPath);
        Q_UNUSED(ancestors);
        return nullptr;
    }
    virtual void placeHandOff(HandOff handOff, bool skipped)
    {
        Q_UNUSED(handOff);
        Q_UNUSED(skipped);
    }
};

} // namespace brindle
