#include "results/instance_search_runner.h"

#include "results/instance_finder.h"

namespace brindle {

InstanceSearchRunner::InstanceSearchRunner(DirectoryWalker &walker, ProtectedPaths protectedPaths,
                                           QObject *parent)
    : QObject(parent), m_walker(walker), m_protected(std::move(protectedPaths))
{
}

InstanceSearchRunner::~InstanceSearchRunner()
{
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
        delete m_worker;
    }
}

bool InstanceSearchRunner::start(const QStringList &driveRoots, const QList<Detection> &problems)
{
    if (m_worker)
        return false;
    m_result = std::make_shared<QList<Instance>>();
    m_worker = QThread::create([this, driveRoots, problems, result = m_result] {
        *result = InstanceFinder(m_walker, m_protected).find(driveRoots, problems, m_cancel);
    });
    connect(m_worker, &QThread::finished, this, &InstanceSearchRunner::onWorkerFinished);
    m_worker->start();
    return true;
}

void InstanceSearchRunner::onWorkerFinished()
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    const std::shared_ptr<QList<Instance>> result = std::move(m_result);
    Q_EMIT finished(*result);
}

} // namespace brindle
