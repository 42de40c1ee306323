/*
 * Builds a history record for each scan from the engine's signals. The start signal resets the
 * record, location and detection signals fill it, and the finish signal completes it from the
 * engine's detection list and hands it to the history. Between start and finish the state lives in
 * members, so the signals must come in that order. Removals skip the record and go straight from
 * the removal session to the history.
 */
#include "program/scan_recorder.h"

#include "platform/clock.h"
#include "platform/path_text.h"
#include "results/removal_session.h"
#include "results/scan_history.h"
#include "scan/scan_engine.h"

namespace brindle {

namespace {

// The flag matters for a manual scan only; a scheduled scan stays Scheduled whatever it says.
ScanRecord::Kind kindOf(DiskJob job, bool chosenPaths)
{
    switch (job) {
    case DiskJob::ManualScan:
        return chosenPaths ? ScanRecord::Kind::ChosenPaths : ScanRecord::Kind::Manual;
    case DiskJob::ScheduledScan:
        return ScanRecord::Kind::Scheduled;
    case DiskJob::FileScheduleScan:
        return ScanRecord::Kind::Countdown;
    case DiskJob::AgentPass:
    case DiskJob::RemovalSearch: // no scan of the engine's
        break;
    }
    return ScanRecord::Kind::AgentPass;
}

QString howFound(const Detection &detection)
{
    // Each kind of evidence needs its own lambda, so a new kind does not compile until it has a
    // word here.
    return std::visit(
        Overloaded{[](const NameMatch &) { return QStringLiteral("name"); },
                   [](const ContentMatch &) { return QStringLiteral("content"); },
                   [](const RuleMatch &) { return QStringLiteral("rule"); },
                   [](const ArchiveMemberMatch &) { return QStringLiteral("archive member"); }},
        detection.evidence);
}

} // namespace

ScanRecorder::ScanRecorder(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    const ScanEngine &engine = m_services.engine;
    connect(&engine, &ScanEngine::started, this, &ScanRecorder::begin);
    connect(&engine, &ScanEngine::locationStarted, this, [this](DiskJob, const QString &location) {
        m_current.locations.append(path_text::toBytes(location));
    });
    connect(&engine, &ScanEngine::detected, this, [this](const Detection &detection) {
        // A later detection of the same path replaces the earlier name.
        m_problemNames.insert(detection.found.rawPath, detection.problem.problemName);
    });
    connect(&engine, &ScanEngine::finished, this, &ScanRecorder::finish);
    connect(&m_services.removal, &RemovalSession::fileRemoved, &m_services.history,
            &ScanHistory::addRemovedToLatest);
}

void ScanRecorder::begin(DiskJob job)
{
    m_current = ScanRecord{};
    m_problemNames.clear();
    m_current.started = m_services.clock.now();
    // Asked once at the start, so the kind stays fixed if the answer changes during the scan.
    m_current.kind = kindOf(job, m_services.scanningChosenPaths());
    m_duration.start();
}

void ScanRecorder::finish(const ScanResult &result)
{
    ScanRecord record = std::move(m_current);
    m_current = ScanRecord{};
    record.durationMs = m_duration.elapsed();
    record.filesLookedAt = m_services.engine.walkTally().entriesLookedAt.load();
    record.ignoredCount = result.ignoredCount;
    record.interrupted = result.interrupted;
    for (const Detection &detection : m_services.engine.detectionList().entries()) {
        // The countdown scan's list ends with a marker that is no file.
        if (detection.found.rawPath.isEmpty())
            continue;
        // The name signalled during the scan wins over the one in the list; if the chosen name is
        // empty, the file's own name stands in.
        const QString name =
            m_problemNames.value(detection.found.rawPath, detection.problem.problemName);
        const QString how = howFound(detection);
        record.addDetection(
            {detection.found.rawPath, name.isEmpty() ? detection.fileName() : name, how});
        for (const FoundName &other : detection.alsoFound)
            record.addDetection({other.rawPath, name.isEmpty() ? other.name : name, how});
    }
    // The agent passes every second over the same files: only a pass that
    // found something the last one did not is worth a record.
    if (result.job == DiskJob::AgentPass && !agentFoundSomethingNew(record))
        return;
    m_services.history.append(std::move(record));
}

// Replaces the remembered set rather than adding to it, so a pass is compared with the previous
// one alone. Passes finding {a}, {a, b}, {b}, {a, b} answer true, true, false, true.
bool ScanRecorder::agentFoundSomethingNew(const ScanRecord &record)
{
    QSet<QByteArray> found;
    // The way of finding is part of the key: a path known by name counts as new once its content
    // matches.
    for (const ScanRecord::Found &detection : record.detections)
        found.insert(detection.how.toLatin1() + ':' + detection.path);
    const bool somethingNew = !(found - m_agentFound).isEmpty();
    m_agentFound = std::move(found);
    return somethingNew;
}

} // namespace brindle
