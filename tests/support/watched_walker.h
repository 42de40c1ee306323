#pragma once

#include "platform/directory_walker.h"
#include "platform/linux/posix_directory_walker.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSemaphore>

#include <functional>

namespace brindle::test {

// The real walker, seen through the DirectoryWalker interface, with what a
// test needs to watch a walk and to act in the middle of one. Everything,
// the summaries included, goes on to the visitor unchanged, so that walks
// through a memory go as they would.
class WatchedWalker final : public DirectoryWalker {
public:
    // What one walk handed its visitor.
    struct Walk {
        QByteArray startFolder;
        QHash<QByteArray, int> entriesVisited; // by full path
        QHash<QByteArray, int> foldersEntered; // by path
        int subtreesGiven = 0;
        int mostVisitsOfOneEntry() const { return mostOf(entriesVisited); }
        int mostEntriesOfOneFolder() const { return mostOf(foldersEntered); }

    private:
        static int mostOf(const QHash<QByteArray, int> &counts);
    };

    // Where a held walk waits: before it lists anything, or before it hands
    // on its first entry.
    enum class HoldPoint { Start, FirstEntry };

    void walk(const QByteArray &startFolder, WalkVisitor &visitor,
              const WalkOptions &options = {}) override;

    // Runs before each entry is handed on, on the visitor's thread, so that a
    // test can change the tree at a chosen moment of the walk.
    std::function<void(const WalkEntry &)> beforeVisit;
    // Runs before the walk's inspector reads a file, on the listing thread,
    // with the file's full path.
    std::function<void(const QByteArray &path)> beforeRead;
    // The entries handed on, over all walks.
    qint64 visited = 0;

    // With recordWalks set, each walk, in order, with what it handed its
    // visitor. Off by default: a walk of a big tree would fill a table as big.
    bool recordWalks = false;
    QList<Walk> walks;

    // The walk after the next `walksLetThrough` waits at `point` until
    // release(), so that a test can act while a scan is surely in its walk.
    // The wait is bounded, so that a failing test cannot hang the run.
    void holdNextWalk(HoldPoint point, int walksLetThrough = 0);
    // True once the held walk waits.
    bool waitUntilHeld();
    void release();

private:
    class Watching;
    bool takeHold();
    void waitHere();

    PosixDirectoryWalker m_real;
    HoldPoint m_holdPoint = HoldPoint::Start;
    QAtomicInt m_holdArmed{0};
    QAtomicInt m_walksBeforeHold{0};
    QSemaphore m_held;
    QSemaphore m_proceed;
};

} // namespace brindle::test
