#include "results/instance_search_runner.h"

#include "platform/excluded_folders.h"
#include "results/instance_finder.h"

namespace brindle {

InstanceSearchRunner::InstanceSearchRunner(DirectoryWalker &walker, ProtectedPaths protectedPaths,
                                           QObject *parent)
    : QObject(parent), m_walker(walker), m_protected(std::move(protectedPaths))
{
}

InstanceSearchRunner::~InstanceSearchRunner()
{
    if (m_worker.isRunning()) {
        *m_cancel = true;
        m_worker.waitFor(kCancelGrace);
    }
}

bool InstanceSearchRunner::start(const QStringList &driveRoots, const QList<Detection> &problems,
                                 const MountTable &mounts, const QList<QByteArray> &excludedFolders)
{
    if (m_worker.isRunning())
        return false;
    auto result = std::make_shared<QList<Instance>>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    ProtectedPaths protectedNow = m_protected;
    protectedNow.setMounts(mounts);
    auto work = [&walker = m_walker, protectedNow = std::move(protectedNow), driveRoots, problems,
                 result, cancel, excludedFolders](const LeavableWorker::Handoff &) {
        const ExcludedFolders excluded = ExcludedFolders::identify(excludedFolders);
        *result =
            InstanceFinder(walker, protectedNow, &excluded).find(driveRoots, problems, *cancel);
    };
    if (!m_worker.start(std::move(work), [this, result] { Q_EMIT finished(*result); }))
        return false;
    m_cancel = std::move(cancel);
    return true;
}

} // namespace brindle
