#pragma once

#include "platform/directory_walker.h"
#include "platform/leavable_worker.h"
#include "platform/mount_table.h"
#include "results/instance.h"
#include "results/protected_paths.h"
#include "scan/detection.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>

namespace brindle {

// Runs the removal search on a worker thread, so the windows stay responsive
// while every drive is walked; the result comes back as a signal on the
// thread that owns the runner. One search at a time.
class InstanceSearchRunner : public QObject {
    Q_OBJECT
public:
    // How long the runner's end waits for a cancelled search to end before
    // it leaves it behind (a read of a hung file system does not return).
    static constexpr std::chrono::milliseconds kCancelGrace{400};

    // The walker must live as long as the process: a search left behind may
    // still use it.
    InstanceSearchRunner(DirectoryWalker &walker, ProtectedPaths protectedPaths,
                         QObject *parent = nullptr);
    ~InstanceSearchRunner() override; // cancels a running walk; leaves it behind after kCancelGrace

    // False, and nothing happens, while a search runs. Paths are protected
    // by what they are in `mounts`, the mount table as the search starts.
    // No folder of `excludedFolders` is entered (who they are is looked up
    // as the search starts).
    bool start(const QStringList &driveRoots, const QList<Detection> &problems,
               const MountTable &mounts = {}, const QList<QByteArray> &excludedFolders = {});
    bool isRunning() const { return m_worker.isRunning(); }

Q_SIGNALS:
    void finished(const QList<brindle::Instance> &instances);

private:
    DirectoryWalker &m_walker;
    const ProtectedPaths m_protected;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    LeavableWorker m_worker;
};

} // namespace brindle
