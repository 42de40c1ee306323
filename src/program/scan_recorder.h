#pragma once

#include "results/scan_record.h"
#include "scan/disk_job.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

namespace brindle {

class Clock;
class RemovalSession;
class ScanEngine;
class ScanHistory;
struct ScanResult;

// Writes the history of scans: one record for each finished scan (the manual
// scan, a scan of chosen paths, the scheduled and the countdown scans), and
// for an Active Agent pass only when it reported something new (the agent
// passes every second); the files the removal takes away afterwards are told
// in the latest record.
class ScanRecorder : public QObject {
    Q_OBJECT
public:
    struct Services {
        const ScanEngine &engine;
        const RemovalSession &removal;
        ScanHistory &history;
        const Clock &clock;
        std::function<bool()> scanningChosenPaths; // the manual scan in progress is one
    };

    explicit ScanRecorder(Services services, QObject *parent = nullptr);

private:
    void begin(DiskJob job);
    void finish(const ScanResult &result);
    bool agentFoundSomethingNew(const ScanRecord &record);

    Services m_services;
    ScanRecord m_current;
    QElapsedTimer m_duration;
    // The problem names the report was given this scan, by path.
    QHash<QByteArray, QString> m_problemNames;
    // What the last agent pass found (within the record's bound), to tell what
    // a pass finds anew.
    QSet<QByteArray> m_agentFound;
};

} // namespace brindle
