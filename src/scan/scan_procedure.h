#pragma once

#include "definitions/problem_detail.h"
#include "scan/detection_list.h"
#include "scan/location_runner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace brindle {

// The three scans the engine runs. The manual scan (also started by the scan
// schedule) searches the scan list and rebuilds the report; the location
// schedule's scan searches the default location and only keeps its detection
// list; an Active Agent pass searches its location quietly and adds its
// detections to the report.
enum class ScanKind { Manual, FileSchedule, AgentPass };

// What a finished scan gives: the number of detections and the line that
// counts them (after the ignore list for the manual scan, before it for the
// others), and whether the window should show its red alert.
struct ScanResult {
    ScanKind kind = ScanKind::Manual;
    qsizetype detectedCount = 0;
    QString detectedCountText; // "Number of Detected Files Found: N"
    bool interrupted = false;  // the stop button ended it early
    bool alert = false;        // a location-schedule scan found something
};

class AttentionSink;
class Clock;
class DefinitionDatabase;
class SettingsStore;
class SoundCue;
class StatusBox;

// The manual scan: every location of a scan list searched for the eleven
// patterns, the known names collected, the ignored ones dropped, and every
// detection turned into a report row. It holds the scan's working state and
// tells the windows what to show through its signals; the walks themselves run
// on a worker thread, so the GUI thread never waits for the disk.
class ScanProcedure : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore &settings; // timestamp.txt, AntiIgnore.txt
        StatusBox &statusBox;    // the scan status box
        SoundCue &sound;
        AttentionSink &attention;
        const DefinitionDatabase &database; // exclusion list and detail look-ups
        ProcessTable &processes;
        DirectoryWalker &walker;
        const Clock &clock;
        QString tempFolder; // the fixed temp folder every pass lists
    };

    static QString autoscanRefusal();
    // The temp folder every pass lists: this system's stand-in for "C:\temp".
    static QString systemTempFolder();
    // The main window's caption while it shows the scan of a manual scan.
    static QString scanPageCaption();

    explicit ScanProcedure(Services services, QObject *parent = nullptr);
    ~ScanProcedure() override;

    // The DefinitionList the scans compare names with (loaded at start-up).
    void setDefinitionList(const QStringList &definitionList);
    // The AutoscanStatus; "ON" refuses to search.
    void setAutoscanStatus(const QString &status) { m_autoscanStatus = status; }
    const QString &autoscanStatus() const { return m_autoscanStatus; }

    // Starts the manual scan over the scan list; false, and nothing happens,
    // while a scan is running. The scan goes on in the event loop and ends
    // with finished().
    bool startManualScan(const QStringList &scanList);
    // The location schedule's scan of the default location; false while a scan runs.
    bool startFileScheduleScan(const QString &location);
    // One Active Agent pass over `location`; false while a scan runs.
    bool startAgentPass(const QString &location);
    ScanKind kind() const { return m_kind; }
    // The stop button: the walk ends before its next entry, no further
    // location starts, the results of what was found are still given.
    void stop();
    // Lets a walk that was asked to stop go on, if it has not ended yet.
    void clearStopRequest() { m_runner.clearStop(); }

    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_runner.stopRequested(); }
    const QString &scanRunning() const { return m_scanRunning; } // "ON", "OFF" or empty
    const QString &currentLocation() const { return m_currentLocation; }
    const QString &lastScanTime() const { return m_lastScanTime; }
    const DetectionList &detectionList() const { return m_detections; }
    int ignoredCount() const { return m_ignoredCount; }
    const QList<ProblemDetail> &reportRows() const { return m_reportRows; }
    const QString &detectedCountText() const { return m_result.detectedCountText; }

Q_SIGNALS:
    // The engine tells what happens; presenters decide what each window shows.
    // A scan began; a manual scan has emptied the report.
    void started(brindle::ScanKind kind);
    void locationStarted(const QString &location); // a manual scan's ScanRunning is "ON"
    void statusLineChanged(const QString &line);   // the scan page's status line
    // The walk of a location begins: the time stamped and the first pass's type.
    void searchStarted(const QString &lastScanTime, const QString &typeText);
    // At most about twenty a second however fast the walk goes.
    void progress(const QString &currentFile, const QString &typeText);
    void stopped(); // the stop button was pressed
    void reportRowAppended(const brindle::ProblemDetail &row);
    void scanRunningChanged(const QString &scanRunning);
    void finished(const brindle::ScanResult &result);

private:
    void begin(ScanKind kind);
    void nextLocation();
    void startWalk(const QString &location);
    void startSingleLocation(const QString &location);
    void onLocationFinished(const LocationFindings &findings);
    void countBeforeIgnoring();
    void finishFileScheduleScan();
    void finishAgentPass();
    void appendReportRows();
    void applyIgnoreList();
    void giveResults();
    void finish();
    void setScanRunning(const QString &value);

    Services m_services;
    LocationRunner m_runner;
    QString m_autoscanStatus;
    bool m_running = false;
    ScanKind m_kind = ScanKind::Manual;
    QStringList m_scanList;
    qsizetype m_nextLocation = 0;
    QString m_scanRunning;
    QString m_currentLocation;
    QString m_lastScanTime;
    DetectionList m_detections;
    int m_ignoredCount = 0;
    QList<ProblemDetail> m_reportRows;
    ScanResult m_result;
};

} // namespace brindle

Q_DECLARE_METATYPE(brindle::ScanResult)
