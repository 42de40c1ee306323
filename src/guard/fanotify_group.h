#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

namespace brindle {

// The guard's fanotify group: permission events of the content class, one
// mark per guarded mount, and the clean files it need not hear of again,
// remembered by the kernel on their inodes until they are written to.
class FanotifyGroup {
public:
    FanotifyGroup() = default;
    ~FanotifyGroup();
    FanotifyGroup(const FanotifyGroup &) = delete;
    FanotifyGroup &operator=(const FanotifyGroup &) = delete;

    // Each empty on success, else why not.
    QString open();
    // Runs of files on the mount of `path` are always asked about, plain
    // opens as well when `opens` is set.
    QString guardMount(const QByteArray &path, bool opens);

    // The open file of `fd` is no more asked about until it is modified.
    bool ignoreUntilModified(int fd) const;
    // It is asked about again.
    void stopIgnoring(int fd) const;
    // Every file is asked about again (the detectors' data changed).
    void forgetIgnored() const;

    int fd() const { return m_fd; }
    // Closing lets every open still held go on.
    void close();

private:
    int m_fd = -1;
    // An ignoring mark that does not keep the inode in memory, where the
    // kernel knows it (5.19 and later).
    mutable std::atomic<unsigned> m_ignoreFlags{0};
};

} // namespace brindle
