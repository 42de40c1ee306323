#include "scan/location_runner.h"

#include "platform/excluded_folders.h"
#include "scan/exclusion_filter.h"
#include "scan/hash_list_detector.h"
#include "scan/location_scan.h"
#include "scan/pass_pattern_table.h"
#include "scan/process_scan.h"
#include "scan/verdict_store.h"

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
    QueuedProgress(LocationRunner *runner, const LeavableWorker::Handoff &handoff)
        : m_runner(runner), m_handoff(handoff)
    {
    }
    void currentFile(const QString &path, const QString &typeText) override
    {
        m_handoff.post(
            [runner = m_runner, path, typeText] { Q_EMIT runner->progress(path, typeText); });
    }
    void fileFound(const Detection &detection) override
    {
        m_handoff.post([runner = m_runner, detection] { Q_EMIT runner->fileFound(detection); });
    }

private:
    LocationRunner *m_runner; // only touched on its own thread, while the walk is its own
    const LeavableWorker::Handoff &m_handoff;
};

} // namespace

namespace {

// What the kept verdicts depend on: the lists and rules, and which
// detectors read files (a finding names its detector's place).
QByteArray verdictKey(const QString &signatureFolder,
                      const std::vector<std::shared_ptr<const Detector>> &detectors)
{
    QByteArray key = VerdictCache::folderKey(signatureFolder) + "readers ";
    for (const std::shared_ptr<const Detector> &detector : detectors)
        key += detector->readsFiles() ? '1' : '0';
    return key;
}

} // namespace

LocationRunner::LocationRunner(DirectoryWalker &walker, ProcessTable &processes, QString tempFolder,
                               QObject *parent)
    : QObject(parent), m_walker(walker), m_processes(processes),
      m_tempFolder(std::move(tempFolder)), m_definitions(std::make_shared<DefinitionIndex>())
{
    m_stopGrace.setSingleShot(true);
    m_stopGrace.setInterval(kStopGrace);
    connect(&m_stopGrace, &QTimer::timeout, this, &LocationRunner::leaveStoppedWalk);
}

LocationRunner::~LocationRunner()
{
    if (m_worker.isRunning()) {
        *m_walkStop = true;
        // A walk that heeds the flag ends in a moment; one blocked in a read
        // of a hung file system is left behind (see LeavableWorker).
        m_worker.waitFor(kStopGrace);
    }
}

void LocationRunner::setDefinitionList(const QStringList &definitionList)
{
    m_definitions = std::make_shared<const DefinitionIndex>(definitionList);
}

void LocationRunner::setSignatureFolder(const QString &folder)
{
    Q_ASSERT(!m_worker.isRunning());
    m_signatureFolder = folder;
    auto hashLists = std::make_shared<HashListDetector>(folder);
    if (!m_detectors.empty() && m_hashLists)
        m_detectors.front() = hashLists;
    else
        m_detectors.insert(m_detectors.begin(), hashLists);
    m_hashLists = true;
}

void LocationRunner::setVerdictFile(const QString &filePath, std::chrono::nanoseconds settleTime)
{
    Q_ASSERT(!m_worker.isRunning());
    m_verdicts =
        filePath.isEmpty() ? nullptr : std::make_shared<VerdictStore>(filePath, settleTime);
}

void LocationRunner::addDetector(std::shared_ptr<Detector> detector)
{
    Q_ASSERT(!m_worker.isRunning());
    m_detectors.push_back(std::move(detector));
}

void LocationRunner::setArchiveDetector(std::shared_ptr<ArchiveDetector> archives)
{
    Q_ASSERT(!m_worker.isRunning());
    m_archives = std::move(archives);
}

void LocationRunner::resetTally()
{
    m_tally->entriesLookedAt = 0;
    m_tally->knownNamesFound = 0;
    m_tally->content.reset();
}

void LocationRunner::requestStop()
{
    m_stopRequested = true;
    if (!m_worker.isRunning())
        return;
    *m_walkStop = true;
    if (!m_stopGrace.isActive())
        m_stopGrace.start();
}

void LocationRunner::clearStop()
{
    m_stopRequested = false;
    m_stopGrace.stop();
    if (m_walkStop)
        *m_walkStop = false;
}

bool LocationRunner::start(const QString &location, const QStringList &exclusionList, Repeat repeat)
{
    if (m_worker.isRunning())
        return false;
    auto findings = std::make_shared<LocationFindings>();
    std::shared_ptr<LocationMemory> memory;
    if (repeat == Repeat::Yes) {
        if (!m_memory)
            m_memory = std::make_shared<LocationMemory>();
        memory = m_memory;
    }
    const QString tempFolder = m_locationsOnly ? QString() : m_tempFolder;
    auto stop = std::make_shared<std::atomic<bool>>(m_stopRequested);
    auto work = [this, &walker = m_walker, &processes = m_processes, tempFolder, location, findings,
                 definitions = m_definitions, exclusions = ExclusionFilter(exclusionList), memory,
                 detectors = m_detectors, archives = m_archives, tally = m_tally, stop,
                 verdictStore = m_verdicts, signatureFolder = m_signatureFolder, repeat,
                 excludedFolders = m_excludedFolders,
                 checkProcesses = !m_locationsOnly](const LeavableWorker::Handoff &handoff) {
        // Each pass hands its pattern to the process check first. No
        // executable is named like a pattern in practice, but the check is
        // part of every pass; the eleven checks share one read of the table.
        if (checkProcesses)
            process_scan::endProcessesByNames(processes, processCheckNames());
        // Off the GUI thread, as a large list takes a while to parse; what
        // the load has to say is told there.
        std::vector<std::shared_ptr<const Detector>> walkDetectors;
        for (const std::shared_ptr<Detector> &detector : detectors) {
            if (std::optional<QStringList> lines = detector->refresh())
                handoff.post([this, lines = std::move(*lines)] { Q_EMIT detectorLoaded(lines); });
            walkDetectors.push_back(detector);
        }
        if (archives) {
            std::vector<std::shared_ptr<const Detector>> judges;
            for (const std::shared_ptr<const Detector> &detector : walkDetectors) {
                if (detector->judgesContent())
                    judges.push_back(detector);
            }
            archives->judgeWith(std::move(judges), definitions);
            walkDetectors.push_back(archives);
        }
        QueuedProgress progressSink(this, handoff);
        const ExcludedFolders excluded = ExcludedFolders::identify(excludedFolders);
        LocationScan scan(walker, *definitions, exclusions);
        scan.setExcludedFolders(&excluded);
        scan.setTally(tally.get());
        std::shared_ptr<VerdictCache> verdicts;
        if (verdictStore) {
            verdicts = verdictStore->forKey(verdictKey(signatureFolder, walkDetectors));
            scan.setVerdicts(verdicts.get(), verdictStore->settledBeforeNs());
        }
        scan.setDetectors(std::move(walkDetectors));
        *findings = scan.run(location, tempFolder, *stop, &progressSink, memory.get());
        if (verdicts)
            verdictStore->saveAfterWalk(*verdicts, repeat == Repeat::Yes);
    };
    if (!m_worker.start(std::move(work), [this, findings] { onWorkerFinished(findings); }))
        return false;
    m_walkStop = std::move(stop);
    if (m_stopRequested)
        m_stopGrace.start();
    return true;
}

void LocationRunner::onWorkerFinished(const std::shared_ptr<LocationFindings> &findings)
{
    m_stopGrace.stop();
    m_walkStop.reset();
    Q_EMIT finished(*findings);
}

void LocationRunner::leaveStoppedWalk()
{
    // A walk that ended just now gives its findings through the event loop.
    if (!m_worker.isRunning() || !m_stopRequested || m_worker.waitFor(std::chrono::milliseconds(0)))
        return;
    m_worker.leave();
    m_walkStop.reset();
    // What the walk left behind holds is its own from now on: the next walk
    // starts with a memory and a read of the hash lists of its own. (A
    // detector added from outside stays shared: its refresh must not disturb
    // a walk that is still reading with it.)
    m_memory.reset();
    if (m_hashLists)
        m_detectors.front() = std::make_shared<HashListDetector>(m_signatureFolder);
    if (m_archives)
        m_archives = m_archives->fresh();
    LocationFindings nothing;
    nothing.stopped = true;
    Q_EMIT finished(nothing);
}

} // namespace brindle
