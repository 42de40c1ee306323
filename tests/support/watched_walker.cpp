#include "support/watched_walker.h"

#include "support/event_deadline.h"

#include <optional>

namespace brindle::test {

namespace {

// The walk's inspector, with the hook run before each file is read.
class HookedInspector final : public FileInspector {
public:
    HookedInspector(const FileInspector &inner, const std::function<void(const QByteArray &)> &hook)
        : m_inner(inner), m_hook(hook)
    {
    }
    quint64 key() const override { return m_inner.key(); }
    bool wantsSize(quint64 size) const override { return m_inner.wantsSize(size); }
    std::optional<quint32> inspect(int folderFd, QByteArrayView folderPath, const char *name,
                                   quint64 device, const FileStatus &status) const override
    {
        m_hook(folderPath.toByteArray() + name);
        return m_inner.inspect(folderFd, folderPath, name, device, status);
    }

private:
    const FileInspector &m_inner;
    const std::function<void(const QByteArray &)> &m_hook;
};

} // namespace

int WatchedWalker::Walk::mostOf(const QHash<QByteArray, int> &counts)
{
    int most = 0;
    for (const int count : counts)
        most = std::max(most, count);
    return most;
}

// The visitor of one walk, between the real walker and the test's visitor.
class WatchedWalker::Watching final : public WalkVisitor {
public:
    Watching(WalkVisitor &inner, WatchedWalker &walker, Walk *record, bool holdAtFirstEntry)
        : m_inner(inner), m_walker(walker), m_record(record), m_holdAtFirstEntry(holdAtFirstEntry)
    {
    }
    bool stopRequested() const override { return m_inner.stopRequested(); }
    void visit(const WalkEntry &entry) override
    {
        if (std::exchange(m_holdAtFirstEntry, false))
            m_walker.waitHere();
        ++m_walker.visited;
        if (m_record)
            ++m_record->entriesVisited[entry.fullPath()];
        if (m_walker.beforeVisit)
            m_walker.beforeVisit(entry);
        m_inner.visit(entry);
    }
    quint64 summaryKey() const override { return m_inner.summaryKey(); }
    void folderEntered(QByteArrayView folderPath, const WalkSummary *kept) override
    {
        if (m_record)
            ++m_record->foldersEntered[folderPath.toByteArray()];
        m_inner.folderEntered(folderPath, kept);
    }
    void ownEntriesUnchanged(const WalkSummary &kept) override
    {
        m_inner.ownEntriesUnchanged(kept);
    }
    void subtreeUnchanged(QByteArrayView folderPath, const WalkSummary &kept) override
    {
        if (m_record)
            ++m_record->subtreesGiven;
        m_inner.subtreeUnchanged(folderPath, kept);
    }
    std::shared_ptr<const WalkSummary> folderLeft(QByteArrayView folderPath) override
    {
        return m_inner.folderLeft(folderPath);
    }

private:
    WalkVisitor &m_inner;
    WatchedWalker &m_walker;
    Walk *m_record;
    bool m_holdAtFirstEntry;
};

void WatchedWalker::walk(const QByteArray &startFolder, WalkVisitor &visitor,
                         const WalkOptions &options)
{
    const bool held = takeHold();
    if (held && m_holdPoint == HoldPoint::Start)
        waitHere();
    Walk *record = nullptr;
    if (recordWalks) {
        walks.append(Walk{startFolder, {}, {}, 0});
        record = &walks.last();
    }
    Watching watching(visitor, *this, record, held && m_holdPoint == HoldPoint::FirstEntry);
    std::optional<HookedInspector> hooked;
    WalkOptions watchedOptions = options;
    if (options.inspector && beforeRead) {
        hooked.emplace(*options.inspector, beforeRead);
        watchedOptions.inspector = &*hooked;
    }
    m_real.walk(startFolder, watching, watchedOptions);
}

void WatchedWalker::holdNextWalk(HoldPoint point, int walksLetThrough)
{
    m_holdPoint = point;
    m_walksBeforeHold.storeRelaxed(walksLetThrough);
    m_holdArmed.storeRelease(1);
}

bool WatchedWalker::takeHold()
{
    if (!m_holdArmed.loadAcquire())
        return false;
    if (m_walksBeforeHold.fetchAndSubRelaxed(1) > 0)
        return false;
    m_holdArmed.storeRelaxed(0);
    return true;
}

void WatchedWalker::waitHere()
{
    m_held.release();
    m_proceed.tryAcquire(1, deadlineMs());
}

bool WatchedWalker::waitUntilHeld()
{
    return m_held.tryAcquire(1, deadlineMs());
}

void WatchedWalker::release()
{
    m_proceed.release();
}

} // namespace brindle::test
