#pragma once

#include "platform/directory_walker.h"
#include "results/instance.h"
#include "results/protected_paths.h"
#include "scan/detection.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

namespace brindle {

// Runs the removal search on a worker thread, so the windows stay responsive
// while every drive is walked; the result comes back as a signal on the
// thread that owns the runner. One search at a time.
class InstanceSearchRunner : public QObject {
    Q_OBJECT
public:
    InstanceSearchRunner(DirectoryWalker &walker, ProtectedPaths protectedPaths,
                         QObject *parent = nullptr);
    ~InstanceSearchRunner() override; // ends a running walk and waits for it

    // False, and nothing happens, while a search runs.
    bool start(const QStringList &driveRoots, const QList<Detection> &problems);
    bool isRunning() const { return m_worker != nullptr; }

Q_SIGNALS:
    void finished(const QList<brindle::Instance> &instances);

private:
    void onWorkerFinished();

    DirectoryWalker &m_walker;
    const ProtectedPaths m_protected;
    std::atomic<bool> m_cancel{false};
    QThread *m_worker = nullptr;
    std::shared_ptr<QList<Instance>> m_result;
};

} // namespace brindle
