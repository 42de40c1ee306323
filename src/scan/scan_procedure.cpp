#include "scan/scan_procedure.h"

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/status_box.h"
#include "definitions/definition_database.h"
#include "definitions/definition_table.h"
#include "platform/clock.h"
#include "scan/pass_pattern_table.h"

namespace brindle {

namespace {

const QString kTimestampFile = QStringLiteral("timestamp.txt");
const QString kIgnoreListFile = QStringLiteral("AntiIgnore.txt");

} // namespace

QString ScanProcedure::autoscanRefusal()
{
    return QStringLiteral("Autoscan  is already engaged, you must turn off autoscan before "
                          "running a single scan.");
}

QString ScanProcedure::systemTempFolder()
{
    return QStringLiteral("/tmp");
}

QString ScanProcedure::scanPageCaption()
{
    return QStringLiteral("Brindle Antivirus and Spyware Scanner | Antivirus");
}

ScanProcedure::ScanProcedure(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_runner(m_services.walker, m_services.processes, m_services.tempFolder)
{
    connect(&m_runner, &LocationRunner::progress, this, &ScanProcedure::progress);
    connect(&m_runner, &LocationRunner::finished, this, &ScanProcedure::onLocationFinished);
}

ScanProcedure::~ScanProcedure() = default;

void ScanProcedure::setDefinitionList(const QStringList &definitionList)
{
    m_runner.setDefinitionList(definitionList);
}

void ScanProcedure::begin(ScanKind kind)
{
    m_running = true;
    m_kind = kind;
    m_detections.clear();
    m_ignoredCount = 0;
    m_result = {};
    m_result.kind = kind;
    m_runner.clearStop();
}

bool ScanProcedure::startManualScan(const QStringList &scanList)
{
    if (m_running)
        return false;
    begin(ScanKind::Manual);
    m_scanList = scanList;
    m_nextLocation = 0;
    m_reportRows.clear();
    Q_EMIT started(m_kind);

    m_services.statusBox.Append(QStringLiteral("Scanning in progress...Please Wait.."));
    m_services.sound.PlayGated(QStringLiteral("BeginningScan.WAV"));

    nextLocation();
    return true;
}

void ScanProcedure::stop()
{
    m_runner.requestStop();
    m_result.interrupted = true;
    setScanRunning(QStringLiteral("OFF"));
    Q_EMIT stopped();
    m_services.statusBox.Append(QStringLiteral("Scanning Sequence Interupted."));
}

void ScanProcedure::nextLocation()
{
    while (m_nextLocation < m_scanList.size() && !m_runner.stopRequested()) {
        m_currentLocation = m_scanList.at(m_nextLocation++);
        setScanRunning(QStringLiteral("ON"));
        Q_EMIT locationStarted(m_currentLocation);
        m_runner.clearStop();

        if (m_autoscanStatus == QLatin1String("ON")) {
            m_services.attention.ShowAttention(autoscanRefusal());
            continue;
        }

        m_lastScanTime = m_services.clock.now().toString(QStringLiteral("hh:mm:ss"));
        m_services.settings.writePlainLine(kTimestampFile, m_lastScanTime);
        Q_EMIT searchStarted(m_lastScanTime, passPatternTable().first().typeText);
        startWalk(m_currentLocation);
        return; // onLocationFinished() goes on
    }
    finish();
}

void ScanProcedure::startWalk(const QString &location)
{
    // The exclusion texts are read once per location: they cannot change
    // during its walk. A missing exclusion database excludes nothing.
    QStringList exclusions;
    m_services.database.readExclusionList(exclusions);
    // The agent scans the same location every second: its walk reads again
    // only what changed since its last pass.
    m_runner.start(location, exclusions,
                   m_kind == ScanKind::AgentPass ? LocationRunner::Repeat::Yes
                                                 : LocationRunner::Repeat::No);
}

bool ScanProcedure::startFileScheduleScan(const QString &location)
{
    if (m_running)
        return false;
    // The report, its ticks and the scan list stay as they are.
    begin(ScanKind::FileSchedule);
    Q_EMIT started(m_kind);
    if (m_autoscanStatus == QLatin1String("ON")) {
        m_services.attention.ShowAttention(autoscanRefusal());
        finishFileScheduleScan();
        return true;
    }
    m_services.sound.PlayGated(QStringLiteral("BeginningScan.WAV"));
    m_currentLocation = location;
    Q_EMIT locationStarted(location);
    Q_EMIT searchStarted(QString(), passPatternTable().first().typeText);
    startSingleLocation(location);
    return true;
}

bool ScanProcedure::startAgentPass(const QString &location)
{
    if (m_running)
        return false;
    // Quiet: no sound, no page, no progress window, no time stamp; the
    // report keeps its rows and this pass adds its own after them.
    begin(ScanKind::AgentPass);
    m_currentLocation = location;
    Q_EMIT started(m_kind);
    if (m_autoscanStatus == QLatin1String("ON")) {
        m_services.attention.ShowAttention(autoscanRefusal());
        finishAgentPass();
        return true;
    }
    startSingleLocation(location);
    return true;
}

void ScanProcedure::startSingleLocation(const QString &location)
{
    Q_EMIT statusLineChanged(QStringLiteral("Scanning in progress... Please Wait."));
    const QString line = QStringLiteral("Scanning in progress...Please Wait..");
    // A scheduled scan brings the box's end into view; the agent's pass leaves the reader's place.
    if (m_kind == ScanKind::AgentPass)
        m_services.statusBox.Append(line);
    else
        m_services.statusBox.AppendAndScroll(line);
    startWalk(location);
}

void ScanProcedure::onLocationFinished(const LocationFindings &findings)
{
    m_detections.takeIn(findings);
    switch (m_kind) {
    case ScanKind::Manual:
        applyIgnoreList();
        nextLocation();
        return;
    case ScanKind::FileSchedule:
        countBeforeIgnoring();
        finishFileScheduleScan();
        return;
    case ScanKind::AgentPass:
        countBeforeIgnoring();
        finishAgentPass();
        return;
    }
}

void ScanProcedure::countBeforeIgnoring()
{
    // These scans count what the walk found, then drop the ignored names.
    m_result.detectedCount = m_detections.size();
    m_result.detectedCountText = QStringLiteral("Number of Detected Files Found: ") +
                                 QString::number(m_result.detectedCount);
    m_services.statusBox.Append(QStringLiteral("Scanning Complete, Results are below"));
    m_services.statusBox.Append(m_result.detectedCountText);
    applyIgnoreList();
    m_services.statusBox.Append(QString::number(m_ignoredCount) +
                                QStringLiteral(" Detected File(s) found is on your ignore list "
                                               "and has been removed from your search results."));
}

void ScanProcedure::finishFileScheduleScan()
{
    // The list ends with a marker; anything before it is a detection.
    m_detections.append(FoundName{QStringLiteral("End of Search"), QByteArray()});
    m_result.alert = m_detections.size() > 1;
    if (m_result.alert)
        m_services.sound.PlayGated(QStringLiteral("Attnetion.WAV"));
    m_running = false;
    Q_EMIT finished(m_result);
}

void ScanProcedure::finishAgentPass()
{
    appendReportRows();
    if (!m_detections.isEmpty())
        m_services.sound.PlayGated(QStringLiteral("Attnetion.WAV"));
    m_running = false;
    Q_EMIT finished(m_result);
}

void ScanProcedure::appendReportRows()
{
    // One read of the definitions for all detections: a look-up per name would
    // read the whole database again for every row. A database that cannot be
    // read leaves the table empty, and every detail reads "Unknown".
    DefinitionTable definitions;
    if (!m_detections.isEmpty())
        m_services.database.loadDefinitionTable(definitions);
    for (const FoundName &detection : m_detections.entries()) {
        ProblemDetail row = definitions.detailFor(detection.name);
        row.fileName = detection.name;
        m_reportRows.append(row);
        Q_EMIT reportRowAppended(row);
    }
}

void ScanProcedure::applyIgnoreList()
{
    m_ignoredCount += m_detections.removeIgnored(m_services.settings.readList(kIgnoreListFile));
}

void ScanProcedure::finish()
{
    giveResults();
    setScanRunning(QStringLiteral("OFF"));
    m_running = false;
    Q_EMIT finished(m_result);
}

void ScanProcedure::giveResults()
{
    if (!m_detections.isEmpty())
        m_services.sound.PlayGated(QStringLiteral("Attnetion.WAV"));
    appendReportRows();
    m_services.statusBox.Append(QString::number(m_ignoredCount) +
                                QStringLiteral(" Detected File(s) found is on your ignore list "
                                               "and has been removed from your search results."));
    m_result.detectedCount = m_detections.size();
    m_result.detectedCountText = QStringLiteral("Number of Detected Files Found: ") +
                                 QString::number(m_result.detectedCount);
    m_services.statusBox.Append(QStringLiteral("Scanning Complete, Results are below"));
    m_services.statusBox.Append(m_result.detectedCountText);
}

void ScanProcedure::setScanRunning(const QString &value)
{
    m_scanRunning = value;
    Q_EMIT scanRunningChanged(value);
}

} // namespace brindle
