#pragma once

#include "platform/walk_memory.h"

namespace brindle {

// The change watch over inotify: a watch per kept folder, for entries added,
// removed or renamed in it and changes of its own rights. A lost event (the
// kernel's queue overflowed) or a change of the mounts, which can hide a
// folder's content without touching it, trusts nothing for one pass. When the
// watches run out (fs.inotify.max_user_watches), the folders without one are
// looked at again on every pass instead.
class InotifyWatch final : public WalkMemory::ChangeWatch {
public:
    InotifyWatch();
    ~InotifyWatch() override;
    InotifyWatch(const InotifyWatch &) = delete;
    InotifyWatch &operator=(const InotifyWatch &) = delete;

    bool watch(int folderFd, const QByteArray &path) override;
    bool takeChanges(QList<QByteArray> &changedPaths) override;

private:
    bool mountsChanged();

    int m_inotify = -1;
    int m_mounts = -1;
    QHash<int, QByteArray> m_paths; // by watch descriptor
};

} // namespace brindle
