#pragma once

#include "platform/linux/walk_sink.h"
#include "platform/walk_memory.h"

#include <QByteArray>

#include <vector>

namespace brindle {

// The reading side of a walk on several threads that records into a memory:
// the listing threads tell what they learnt of each folder before they read
// it, and this keeps each folder's listing in the memory as its entries come,
// in the walk's order, and tells the visitor where each folder begins and
// ends. A folder ends when the next one begins outside it.
class WalkRecording {
public:
    // `lookKey`: the key of the walk's inspector, 0 without one.
    WalkRecording(WalkMemory &memory, WalkVisitor &visitor, quint64 lookKey);

    // The listing of the folder at `path` begins; `facts` is null for a
    // folder that is not to be kept.
    void folderStarted(const QByteArray &path, const FolderFacts *facts);
    void visit(const WalkEntry &entry);
    // The walk is over: the folders still open end, or, when it was stopped,
    // the one being listed is forgotten and the others keep no summary.
    void finish(bool complete);

private:
    void endListing(bool complete);
    void leaveFoldersOutside(const QByteArray &path);

    WalkMemory &m_memory;
    WalkVisitor &m_visitor;
    const quint64 m_summaryKey;
    const quint64 m_lookKey;
    std::vector<QByteArray> m_entered; // the kept folders entered and not left, outermost first
    QByteArray m_listingPath;          // the kept folder whose entries come now, if any
    WalkMemory::Folder *m_listing = nullptr;
};

} // namespace brindle
