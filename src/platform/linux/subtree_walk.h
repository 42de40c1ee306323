#pragma once

#include "platform/linux/folder_identity.h"
#include "platform/linux/folder_reader.h"
#include "platform/linux/walk_sink.h"

#include <QByteArray>

#include <sys/stat.h>

#include <deque>
#include <utility>
#include <vector>

namespace brindle {

class MemoryGuide;
class ReadPool;

// The depth-first walk of one folder tree on one thread. It stays on the
// mount of its start: it enters no folder of another file system, nor one of
// its own file system shown through another mount (a bind mount). Each level is opened
// relative to its parent's descriptor, so the depth of a tree is not limited
// by PATH_MAX. At most a window of ancestors keeps its descriptor open; an
// ancestor whose descriptor was given up is opened again through ".." on the
// way back and must still be the same folder (device and inode), or the rest
// of it is skipped.
//
// Three ways: a plain walk; a walk that records, for a memory (the options
// carry it), what it learns of each folder before listing it, and tells the
// sink; and a walk through a memory, which asks its guide at every folder.
class SubtreeWalk {
public:
    SubtreeWalk(WalkSink &sink, const WalkOptions &options, int openFolderLimit,
                FolderReader &reader, MemoryGuide *guide = nullptr);
    ~SubtreeWalk();
    SubtreeWalk(const SubtreeWalk &) = delete;
    SubtreeWalk &operator=(const SubtreeWalk &) = delete;

    // The files a plain listing reads (see FolderLookBatch) are read on
    // `pool` when they are worth it; none: on the walk's thread.
    void setReadPool(ReadPool *pool) { m_readPool = pool; }
    // Walks from a folder named by the caller; a link to it is followed.
    void run(QByteArray startFolder);
    // Whether a stop request ended the walk.
    bool stopped() const { return m_stopped; }
    // Walks a subfolder that another walk opened and checked; takes over
    // `folderFd`. `ancestors` ends with the folder itself.
    void runFrom(int folderFd, const QByteArray &folderPath,
                 std::shared_ptr<const AncestorLink> ancestors);

private:
    struct Level {
        int fd = -1;
        qsizetype pathLength = 0; // of the walk's path, up to and including the final "/"
        std::shared_ptr<const AncestorLink> link;
        QByteArray subfolderNames; // each name ended by a NUL, in listing order
        qsizetype nextSubfolder = 0;
        bool trusted = false;  // its listing came from the memory in this pass
        bool guided = false;   // listed by the guide, which is told when it is left
        bool cutShort = false; // moved away during the walk: the rest of it was skipped
        // Subfolders handed out ahead of their turn (see handOutAhead): where
        // the next one to hand out begins, and each one handed out by where
        // its name begins, in listing order.
        qsizetype nextHandOut = 0;
        std::deque<std::pair<qsizetype, WalkSink::HandOff>> handedOut;
    };

    void visitStartFile(const QByteArray &path);
    bool list(Level &level);
    bool listPlainly(Level &level);
    bool guideToNextSubfolder(const Level &top, const char *name, bool &replayed);
    void descend();
    void handOutAhead();
    bool placeHandOff(Level &level, qsizetype nameOffset);
    void placeSkippedHandOffs(Level &level);
    int openSubfolder(const Level &parent, const char *name, FolderIdentity &identity);
    void releaseFarAncestor();
    void leave();
    void reopenParent(const Level &child, Level &parent);
    static void closeLevel(Level &level);

    WalkSink &m_sink;
    const WalkOptions &m_options;
    const int m_openFolderLimit;
    FolderReader &m_reader;
    MemoryGuide *m_guide;
    ReadPool *m_readPool = nullptr;
    bool m_stopped = false;
    int m_lastError = 0; // of the subfolder that could not be opened
    dev_t m_device = 0;
    quint64 m_mountId = 0; // 0: unknown, the device alone keeps the walk on its file system
    QByteArray m_path;
    std::vector<Level> m_levels;
};

} // namespace brindle
