#include "scan/location_runner.h"

#include "scan/exclusion_filter.h"
#include "scan/location_scan.h"
#include "scan/pass_pattern_table.h"
#include "scan/process_scan.h"

namespace brindle {

namespace {

QStringList processCheckNames()
{
    QStringList names;
    for (const PassPattern &pass : passPatternTable())
        names.append(pass.pattern);
    return names;
}

// Hands progress from the worker to the runner's thread as queued calls.
class QueuedProgress final : public LocationScan::ProgressSink {
public:
    explicit QueuedProgress(LocationRunner *runner) : m_runner(runner) {}
    void currentFile(const QString &path, const QString &typeText) override
    {
        QMetaObject::invokeMethod(
            m_runner,
            [runner = m_runner, path, typeText] { Q_EMIT runner->progress(path, typeText); },
            Qt::QueuedConnection);
    }
    void fileFound(const FoundName &found, const ContentSignature *content) override
    {
        ContentFind find{found, content ? *content : ContentSignature{}};
        QMetaObject::invokeMethod(
            m_runner,
            [runner = m_runner, find = std::move(find), byContent = content != nullptr] {
                Q_EMIT runner->fileFound(find, byContent);
            },
            Qt::QueuedConnection);
    }

private:
    LocationRunner *m_runner;
};

} // namespace

LocationRunner::LocationRunner(DirectoryWalker &walker, ProcessTable &processes, QString tempFolder,
                               QObject *parent)
    : QObject(parent), m_walker(walker), m_processes(processes),
      m_tempFolder(std::move(tempFolder)), m_definitions(std::make_shared<DefinitionIndex>())
{
}

LocationRunner::~LocationRunner()
{
    if (m_worker) {
        m_stopRequested = true;
        m_worker->wait();
        delete m_worker;
    }
}

void LocationRunner::setDefinitionList(const QStringList &definitionList)
{
    m_definitions = std::make_shared<const DefinitionIndex>(definitionList);
}

void LocationRunner::setSignatureFolder(const QString &folder)
{
    Q_ASSERT(!m_worker);
    m_signatures->setFolder(folder);
}

void LocationRunner::resetTally()
{
    m_tally.entriesLookedAt = 0;
    m_tally.knownNamesFound = 0;
}

bool LocationRunner::start(const QString &location, const QStringList &exclusionList, Repeat repeat)
{
    if (m_worker)
        return false;
    m_findings = std::make_shared<LocationFindings>();
    std::shared_ptr<LocationMemory> memory;
    if (repeat == Repeat::Yes) {
        if (!m_memory)
            m_memory = std::make_shared<LocationMemory>();
        memory = m_memory;
    }
    const QString tempFolder = m_locationsOnly ? QString() : m_tempFolder;
    m_worker = QThread::create([this, location, findings = m_findings, definitions = m_definitions,
                                exclusions = ExclusionFilter(exclusionList), memory,
                                signatures = m_signatures, tempFolder,
                                checkProcesses = !m_locationsOnly] {
        // Each pass hands its pattern to the process check first. No
        // executable is named like a pattern in practice, but the check is
        // part of every pass; the eleven checks share one read of the table.
        if (checkProcesses)
            process_scan::endProcessesByNames(m_processes, processCheckNames());
        // Off the GUI thread, as a large list takes a while to parse; what
        // the load has to say is told there.
        if (std::optional<SignatureLoad> load = signatures->refresh()) {
            QMetaObject::invokeMethod(
                this, [this, load = std::move(*load)] { Q_EMIT hashListsLoaded(load); },
                Qt::QueuedConnection);
        }
        const std::shared_ptr<const SignatureIndex> index = signatures->index();
        QueuedProgress progressSink(this);
        LocationScan scan(m_walker, *definitions, exclusions);
        scan.setTally(&m_tally);
        scan.setSignatures(index.get());
        *findings = scan.run(location, tempFolder, m_stopRequested, &progressSink, memory.get());
    });
    connect(m_worker, &QThread::finished, this, &LocationRunner::onWorkerFinished);
    m_worker->start();
    return true;
}

void LocationRunner::onWorkerFinished()
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    const std::shared_ptr<LocationFindings> findings = std::move(m_findings);
    Q_EMIT finished(*findings);
}

} // namespace brindle
