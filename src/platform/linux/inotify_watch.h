#pragma once

#include "platform/walk_memory.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brindle {

// The change watch over inotify: a watch per kept folder, for entries added,
// removed or renamed in it, changes of its own rights and of its files', and
// writes to its files (a write through a hard link in another folder, or
// into a file mapped in memory, is not heard here). A lost event (the
// kernel's queue overflowed) or a change of the mounts, which can hide a
// folder's content without touching it, trusts nothing for one pass. When the
// watches run out (fs.inotify.max_user_watches), the folders without one are
// looked at again on every pass instead. watch() may be called from several
// threads at once.
//
// A folder moved keeps its watch, which then tells under its old path until
// the folder is watched at the new one (the kernel gives the same descriptor
// again); a folder no longer kept gives its watch up.
//
// inotify hears only the changes made through this machine's kernel. On a
// network file system (NFS, SMB, sshfs and other FUSE file systems, 9p, ...)
// another machine's changes raise no event, so a folder there is never
// watched: it is looked at again by its times on every pass, as a folder
// without a watch is. Only the file systems known to be local are watched.
class InotifyWatch final : public WalkMemory::ChangeWatch {
public:
    // The type of the file system an open folder lies on (fstatfs's f_type);
    // nullopt when it cannot be told.
    using FileSystemTypeOf = std::function<std::optional<qint64>(int folderFd)>;
    static std::optional<qint64> fileSystemTypeOf(int folderFd);
    // Whether every change on a file system of this type passes through this
    // machine's kernel, where inotify hears it.
    static bool isLocalFileSystem(qint64 type);

    // Whether a write to a folder's file counts as a change of the folder.
    enum class FileWrites { Heard, Unheard };

    explicit InotifyWatch(FileSystemTypeOf typeOf = &InotifyWatch::fileSystemTypeOf,
                          FileWrites fileWrites = FileWrites::Heard);
    ~InotifyWatch() override;
    InotifyWatch(const InotifyWatch &) = delete;
    InotifyWatch &operator=(const InotifyWatch &) = delete;

    bool watch(int folderFd, quint64 device, const QByteArray &path) override;
    void unwatch(const QByteArray &path) override;
    bool takeChanges(QList<QByteArray> &changedPaths) override;
    bool hearsFileWrites() const override { return m_fileWrites == FileWrites::Heard; }

private:
    bool isLocal(int folderFd, quint64 device);
    bool mountsChanged();

    FileSystemTypeOf m_typeOf;
    FileWrites m_fileWrites;
    int m_inotify = -1;
    int m_mounts = -1;
    std::mutex m_mutex;                  // watch() is called from the walk's threads
    QHash<int, QByteArray> m_paths;      // by watch descriptor
    QHash<QByteArray, int> m_watchOf;    // the watch descriptor of each path
    QHash<quint64, bool> m_localDevices; // whether each file system seen is local
};

} // namespace brindle
