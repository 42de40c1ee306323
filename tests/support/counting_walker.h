/*
 * Lets a test see how much work a directory walk did. walk() opens a new record, wraps the
 * caller's visitor in Counting and runs the POSIX walker on the wrapper, which counts a call and
 * then passes it on. Records stay in walks in the order the walks began.
 */
#pragma once

#include "platform/directory_walker.h"
#include "platform/linux/posix_directory_walker.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace brindle::test {

// The real walker, seen through the DirectoryWalker interface: what each walk
// handed its visitor. Everything, the summaries included, goes on to the
// visitor unchanged, so that walks through a memory go as they would.
class CountingWalker final : public DirectoryWalker {
public:
    struct Walk {
        QByteArray startFolder;
        QHash<QByteArray, int> entriesVisited; // by full path
        QHash<QByteArray, int> foldersEntered; // by path
        int subtreesGiven = 0;
        int mostVisitsOfOneEntry() const { return mostOf(entriesVisited); }
        int mostEntriesOfOneFolder() const { return mostOf(foldersEntered); }

    private:
        static int mostOf(const QHash<QByteArray, int> &counts)
        {
            // Stays 0 when nothing was counted.
            int most = 0;
            for (const int count : counts)
                most = std::max(most, count);
            return most;
        }
    };

    void walk(const QByteArray &startFolder, WalkVisitor &visitor,
              const WalkOptions &options = {}) override
    {
        walks.append(Walk{startFolder, {}, {}, 0});
        // Counting keeps a reference to the last record, so walks must not be changed until this
        // walk returns: a nested walk() would append and could move the record.
        Counting counting(visitor, walks.last());
        m_real.walk(startFolder, counting, options);
    }

    QList<Walk> walks;

private:
    class Counting final : public WalkVisitor {
    public:
        Counting(WalkVisitor &inner, Walk &walk) : m_inner(inner), m_walk(walk) {}
        bool stopRequested() const override { return m_inner.stopRequested(); }
        void visit(const WalkEntry &entry) override
        {
            // A path seen for the first time starts from 0 in the hash, so a result above 1 means
            // a repeated visit.
            ++m_walk.entriesVisited[entry.fullPath()];
            m_inner.visit(entry);
        }
        quint64 summaryKey() const override { return m_inner.summaryKey(); }
        void folderEntered(QByteArrayView folderPath, const WalkSummary *kept) override
        {
            ++m_walk.foldersEntered[folderPath.toByteArray()];
            m_inner.folderEntered(folderPath, kept);
        }
        void ownEntriesUnchanged(const WalkSummary &kept) override
        {
            m_inner.ownEntriesUnchanged(kept);
        }
        void subtreeUnchanged(QByteArrayView folderPath, const WalkSummary &kept) override
        {
            // Counts the call once, however many entries lie below the folder.
            ++m_walk.subtreesGiven;
            m_inner.subtreeUnchanged(folderPath, kept);
        }
        std::shared_ptr<const WalkSummary> folderLeft(QByteArrayView folderPath) override
        {
            // The inner visitor's summary is handed back as it is, so the walker gets the same
            // object as without the wrapper.
            return m_inner.folderLeft(folderPath);
        }

    private:
        WalkVisitor &m_inner;
        Walk &m_walk;
    };

    PosixDirectoryWalker m_real;
};

} // namespace brindle::test
