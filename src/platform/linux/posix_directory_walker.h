#pragma once

#include "platform/directory_walker.h"
#include "platform/linux/inotify_watch.h"

namespace brindle {

// The walk over openat and getdents64 (see SubtreeWalk): the depth of a tree
// is not limited by PATH_MAX and at most `openFolderLimit` folders per thread
// are open at once. With listing threads the folders are listed ahead on
// those threads (see walkInParallel); the visitor is still called on the
// caller's thread, in the same order as without them.
class PosixDirectoryWalker final : public DirectoryWalker {
public:
    // One listing thread per core, at most eight.
    static int defaultListingThreads();

    // `fileSystemTypeOf` tells the change watch of a memory's walks which
    // file system a folder lies on (tests give the type they need).
    explicit PosixDirectoryWalker(
        int openFolderLimit = 64, int listingThreads = defaultListingThreads(),
        InotifyWatch::FileSystemTypeOf fileSystemTypeOf = &InotifyWatch::fileSystemTypeOf);
    void walk(const QByteArray &startFolder, WalkVisitor &visitor,
              const WalkOptions &options = {}) override;

private:
    int m_openFolderLimit;
    int m_listingThreads; // 0: the caller's thread walks alone
    InotifyWatch::FileSystemTypeOf m_fileSystemTypeOf;
};

} // namespace brindle
