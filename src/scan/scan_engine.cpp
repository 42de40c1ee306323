#include "scan/scan_engine.h"

#include "core/settings_store.h"
#include "definitions/definition_database.h"
#include "platform/clock.h"
#include "scan/archive_detector.h"
#include "scan/ignore_rule.h"
#include "scan/name_detector.h"
#include "scan/never_scanned.h"
#include "scan/pass_pattern_table.h"

#include <QMetaMethod>

namespace brindle {

QString ScanEngine::systemTempFolder()
{
    return QStringLiteral("/tmp");
}

ScanEngine::ScanEngine(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_runner(m_services.walker, m_services.processes, m_services.tempFolder),
      m_definitionReads(m_services.database),
      // Asked for words only while reporting, by this engine.
      m_nameDetector(std::make_shared<NameDetector>([this]() -> const DefinitionTable & {
          return m_reportTable ? *m_reportTable : m_definitionReads.definitionTable();
      }))
{
    m_detections.setNameDetector(m_nameDetector);
    m_runner.setSignatureFolder(m_services.signatureFolder);
    m_runner.setArchiveDetector(std::make_shared<ArchiveDetector>(m_nameDetector));
    connect(&m_runner, &LocationRunner::progress, this, &ScanEngine::progress);
    connect(&m_runner, &LocationRunner::detectorLoaded, this, &ScanEngine::detectorLoaded);
    connect(&m_runner, &LocationRunner::fileFound, this, &ScanEngine::onFileFound);
    connect(&m_runner, &LocationRunner::finished, this, &ScanEngine::onLocationFinished);
}

void ScanEngine::setScope(ScanScope scope)
{
    Q_ASSERT(!m_running);
    m_scope = scope;
    m_runner.setLocationsOnly(scope == ScanScope::LocationsOnly);
}

ScanEngine::~ScanEngine() = default;

void ScanEngine::setDefinitionList(const QStringList &definitionList)
{
    m_runner.setDefinitionList(definitionList);
}

void ScanEngine::addDetector(std::shared_ptr<Detector> detector)
{
    Q_ASSERT(!m_running);
    m_runner.addDetector(std::move(detector));
}

void ScanEngine::setVerdictFile(const QString &filePath, std::chrono::nanoseconds settleTime)
{
    Q_ASSERT(!m_running);
    m_runner.setVerdictFile(filePath, settleTime);
}

void ScanEngine::begin(DiskJob job)
{
    m_running = true;
    m_job = job;
    m_detections.clear();
    m_result = {};
    m_result.job = job;
    m_runner.clearStop();
    m_runner.resetTally();
}

bool ScanEngine::startManualScan(const QStringList &scanList, DiskJob job)
{
    if (m_running || !isManualScan(job))
        return false;
    begin(job);
    m_scanList = scanList;
    m_nextLocation = 0;
    Q_EMIT started(m_job);
    nextLocation();
    return true;
}

void ScanEngine::stop()
{
    m_runner.requestStop();
    m_result.interrupted = true;
    setScanRunning(ScanRunning::Off);
    Q_EMIT stopped();
}

bool ScanEngine::refuseWhileAutoscanEngaged()
{
    if (!m_autoscanEngaged)
        return false;
    m_result.refused = true;
    Q_EMIT refused(m_job);
    return true;
}

void ScanEngine::nextLocation()
{
    while (m_nextLocation < m_scanList.size() && !m_runner.stopRequested()) {
        m_currentLocation = m_scanList.at(m_nextLocation++);
        setScanRunning(ScanRunning::On);
        Q_EMIT locationStarted(m_job, m_currentLocation);
        m_runner.clearStop();
        if (refuseWhileAutoscanEngaged())
            continue;

        m_lastScanTime = m_services.clock.now().toString(QStringLiteral("hh:mm:ss"));
        if (m_scope == ScanScope::WholeProcedure)
            m_services.settings.write(settings_schema::lastScanTime, m_lastScanTime);
        Q_EMIT searchStarted(m_lastScanTime, passPatternTable().first().typeText);
        startWalk(m_currentLocation);
        return; // onLocationFinished() goes on
    }
    finishManualScan();
}

void ScanEngine::startWalk(const QString &location)
{
    // The exclusion texts are read once per location: they cannot change
    // during its walk. A missing exclusion database excludes nothing.
    const QStringList &exclusions = m_definitionReads.exclusionList();
    if (isSignalConnected(QMetaMethod::fromSignal(&ScanEngine::fileFound)))
        m_walkIgnoreList = m_services.settings.read(settings_schema::ignoreList);
    // The agent scans the same location every second: its walk reads again
    // only what changed since its last pass.
    m_runner.setExcludedFolders(never_scanned::folders(m_services.settings) + m_excludedFolders);
    m_runner.start(location, exclusions,
                   m_job == DiskJob::AgentPass ? LocationRunner::Repeat::Yes
                                               : LocationRunner::Repeat::No);
}

bool ScanEngine::startFileScheduleScan(const QString &location)
{
    if (m_running)
        return false;
    // The report, its ticks and the scan list stay as they are.
    begin(DiskJob::FileScheduleScan);
    Q_EMIT started(m_job);
    if (refuseWhileAutoscanEngaged()) {
        finishFileScheduleScan();
        return true;
    }
    m_currentLocation = location;
    Q_EMIT locationStarted(m_job, location);
    Q_EMIT searchStarted(QString(), passPatternTable().first().typeText);
    startWalk(location);
    return true;
}

bool ScanEngine::startAgentPass(const QString &location)
{
    if (m_running)
        return false;
    // No time stamp and no ScanRunning: the report keeps its rows and this
    // pass adds its own after them.
    begin(DiskJob::AgentPass);
    m_currentLocation = location;
    Q_EMIT started(m_job);
    if (refuseWhileAutoscanEngaged()) {
        finishAgentPass();
        return true;
    }
    Q_EMIT locationStarted(m_job, location);
    startWalk(location);
    return true;
}

void ScanEngine::onFileFound(Detection detection)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ScanEngine::fileFound)))
        return;
    const QString &name = detection.found.name;
    if (IgnoreRule::matchesAny(m_walkIgnoreList, name))
        return;
    // A find by its known name comes without a detector: the report's name
    // rows leave out the never-reported name, and so does this.
    if (!detection.detector) {
        if (IgnoreRule::matches(DetectionList::neverReported(), name))
            return;
        detection.detector = m_nameDetector;
    }
    detection.problem = detection.detector->words(detection);
    Q_EMIT fileFound(detection);
}

void ScanEngine::onLocationFinished(const LocationFindings &findings)
{
    m_result.unreadableFolders += findings.unreadableFolders;
    if (m_result.firstUnreadableFolder.isEmpty())
        m_result.firstUnreadableFolder = findings.firstUnreadableFolder;
    m_detections.takeIn(findings);
    switch (m_job) {
    case DiskJob::ManualScan:
    case DiskJob::ScheduledScan:
        applyIgnoreList();
        nextLocation();
        return;
    case DiskJob::FileScheduleScan:
        countBeforeIgnoring();
        finishFileScheduleScan();
        return;
    case DiskJob::AgentPass:
        countBeforeIgnoring();
        finishAgentPass();
        return;
    case DiskJob::RemovalSearch:
        return;
    }
}

void ScanEngine::countBeforeIgnoring()
{
    // These scans count what the walk found, then drop the ignored names.
    m_result.detectedCount = m_detections.size();
    applyIgnoreList();
}

void ScanEngine::finishFileScheduleScan()
{
    // The list ends with a marker; anything before it is a detection.
    m_detections.append(FoundName{QStringLiteral("End of Search"), {}, {}});
    m_result.alert = m_detections.size() > 1;
    finish();
}

void ScanEngine::finishAgentPass()
{
    reportDetections();
    finish();
}

void ScanEngine::reportDetections()
{
    // Each detection in its detector's words; the names' from one read of
    // the definitions for all of them (read again only when its file
    // changed), not a look at the file per name.
    if (!m_detections.isEmpty())
        m_reportTable = &m_definitionReads.definitionTable();
    for (Detection detection : m_detections.entries()) {
        Q_ASSERT(detection.detector);
        detection.problem = detection.detector->words(detection);
        Q_EMIT detected(detection);
    }
    m_reportTable = nullptr;
    m_result.reportedCount = m_detections.size();
}

void ScanEngine::applyIgnoreList()
{
    m_result.ignoredCount +=
        m_detections.removeIgnored(m_services.settings.read(settings_schema::ignoreList));
}

void ScanEngine::finishManualScan()
{
    reportDetections();
    m_result.detectedCount = m_detections.size();
    setScanRunning(ScanRunning::Off);
    finish();
}

void ScanEngine::finish()
{
    m_running = false;
    m_result.content = m_runner.tally().content.counts();
    // A copy: a listener may start the next scan, which starts a result of its own.
    const ScanResult result = m_result;
    Q_EMIT finished(result);
    Q_EMIT jobDone(result.job);
}

void ScanEngine::setScanRunning(ScanRunning value)
{
    m_scanRunning = value;
    Q_EMIT scanRunningChanged(value);
}

} // namespace brindle
