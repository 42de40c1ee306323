#pragma once

#include "platform/linux/folder_reader.h"
#include "platform/linux/walk_sink.h"
#include "platform/walk_memory.h"

#include <QByteArray>

#include <sys/stat.h>

#include <vector>

namespace brindle {

// The depth-first walk of one folder tree on one thread. Each level is opened
// relative to its parent's descriptor, so the depth of a tree is not limited
// by PATH_MAX. At most a window of ancestors keeps its descriptor open; an
// ancestor whose descriptor was given up is opened again through ".." on the
// way back and must still be the same folder (device and inode), or the rest
// of it is skipped.
class SubtreeWalk {
public:
    SubtreeWalk(WalkSink &sink, const WalkOptions &options, int openFolderLimit,
                FolderReader &reader);
    ~SubtreeWalk();
    SubtreeWalk(const SubtreeWalk &) = delete;
    SubtreeWalk &operator=(const SubtreeWalk &) = delete;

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
        bool trusted = false; // its listing came from the memory in this pass
    };

    enum class Recall { NotKept, Replayed, Stopped };

    bool list(Level &level);
    bool listRemembering(Level &level);
    Recall replayKept(const Level &parent, const char *name, qsizetype nameLength);
    Recall replayKeptLeaf(const Level &parent, const char *name);
    bool replaySubtree();
    bool replay(const WalkMemory::Folder &kept);
    bool isSettled(const WalkMemory::Stamp &stamp, qint64 listingStartNs) const;
    void descend();
    int openSubfolder(const Level &parent, const char *name, struct stat &status);
    void releaseFarAncestor();
    void leave();
    void reopenParent(const Level &child, Level &parent);
    static void closeLevel(Level &level);

    WalkSink &m_sink;
    const WalkOptions &m_options;
    const int m_openFolderLimit;
    FolderReader &m_reader;
    WalkMemory *m_memory;
    bool m_stopped = false;
    dev_t m_device = 0;
    QByteArray m_path;
    std::vector<Level> m_levels;
};

} // namespace brindle
