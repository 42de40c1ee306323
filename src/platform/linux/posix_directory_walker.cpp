#include "platform/linux/posix_directory_walker.h"

#include "platform/linux/inotify_watch.h"
#include "platform/linux/memory_guide.h"
#include "platform/linux/parallel_walk.h"
#include "platform/linux/subtree_walk.h"
#include "platform/walk_memory.h"

#include <algorithm>
#include <thread>

namespace brindle {

namespace {

class VisitorSink final : public WalkSink {
public:
    explicit VisitorSink(WalkVisitor &visitor) : m_visitor(visitor) {}
    bool stopRequested() override { return m_visitor.stopRequested(); }
    void visit(const WalkEntry &entry) override { m_visitor.visit(entry); }
    void folderUnreadable(QByteArrayView folderPath, int error) override
    {
        m_visitor.folderUnreadable(folderPath, error);
    }

private:
    WalkVisitor &m_visitor;
};

} // namespace

int PosixDirectoryWalker::defaultListingThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

PosixDirectoryWalker::PosixDirectoryWalker(int openFolderLimit, int listingThreads,
                                           InotifyWatch::FileSystemTypeOf fileSystemTypeOf)
    : m_openFolderLimit(std::max(openFolderLimit, 2)),
      m_listingThreads(std::max(listingThreads, 0)), m_fileSystemTypeOf(std::move(fileSystemTypeOf))
{
}

void PosixDirectoryWalker::walk(const QByteArray &startFolder, WalkVisitor &visitor,
                                const WalkOptions &options)
{
    if (options.memory) {
        WalkMemory &memory = *options.memory;
        memory.beginPass(startFolder, options);
        if (!memory.changeWatch())
            memory.setChangeWatch(std::make_unique<InotifyWatch>(
                m_fileSystemTypeOf, memory.fileWritesMatter() ? InotifyWatch::FileWrites::Heard
                                                              : InotifyWatch::FileWrites::Unheard));
        if (memory.isEmpty() && m_listingThreads > 0) {
            // The first walk reads everything, on every listing thread.
            memory.endPass(
                walkInParallel(startFolder, visitor, options, m_openFolderLimit, m_listingThreads));
            return;
        }
        // A later walk reads little; it stays on this thread.
        FolderReader reader;
        VisitorSink sink(visitor);
        MemoryGuide guide(memory, visitor, reader, options.inspector);
        SubtreeWalk walk(sink, options, m_openFolderLimit, reader, &guide);
        walk.run(startFolder);
        memory.endPass(!walk.stopped());
        return;
    }
    if (m_listingThreads > 0) {
        walkInParallel(startFolder, visitor, options, m_openFolderLimit, m_listingThreads);
        return;
    }
    FolderReader reader;
    VisitorSink sink(visitor);
    SubtreeWalk(sink, options, m_openFolderLimit, reader).run(startFolder);
}

} // namespace brindle
