#include "platform/linux/walk_recording.h"

namespace brindle {

WalkRecording::WalkRecording(WalkMemory &memory, WalkVisitor &visitor, quint64 lookKey)
    : m_memory(memory), m_visitor(visitor), m_summaryKey(visitor.summaryKey()), m_lookKey(lookKey)
{
}

void WalkRecording::folderStarted(const QByteArray &path, const FolderFacts *facts)
{
    endListing(true);
    leaveFoldersOutside(path);
    if (!facts)
        return; // its entries count for the kept folder it lies in
    const WalkMemory::Folder *before = m_memory.find(path);
    const std::shared_ptr<const WalkSummary> previous = before ? before->summary : nullptr;
    m_listing = &m_memory.beginListing(path, facts->stamp, facts->settled, facts->watched,
                                       facts->watchRefused, m_lookKey);
    m_listingPath = path;
    m_entered.push_back(path);
    if (m_summaryKey != 0)
        m_visitor.folderEntered(path, previous.get());
}

void WalkRecording::visit(const WalkEntry &entry)
{
    m_visitor.visit(entry);
    if (m_listing)
        m_memory.keep(*m_listing, entry.name, entry.kind, m_visitor.keepsLastEntry(), entry.look);
}

void WalkRecording::finish(bool complete)
{
    endListing(complete);
    if (complete)
        leaveFoldersOutside({});
}

void WalkRecording::endListing(bool complete)
{
    if (!m_listing)
        return;
    m_listing = nullptr;
    m_memory.endListing(m_listingPath, complete);
}

void WalkRecording::leaveFoldersOutside(const QByteArray &path)
{
    while (!m_entered.empty() && !path.startsWith(m_entered.back())) {
        std::shared_ptr<const WalkSummary> summary;
        if (m_summaryKey != 0)
            summary = m_visitor.folderLeft(m_entered.back());
        m_memory.folderDone(m_entered.back(), std::move(summary), m_summaryKey);
        m_entered.pop_back();
    }
}

} // namespace brindle
