#pragma once

#include "definitions/definition_read_cache.h"
#include "scan/detection.h"
#include "scan/detection_list.h"
#include "scan/disk_job.h"
#include "scan/location_runner.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace brindle {

// ScanRunning of a manual scan: unset until the first manual scan, on from
// the start of each of its locations, off at its end or at a stop.
enum class ScanRunning { Unset, On, Off };

// What a finished scan gives.
struct ScanResult {
    DiskJob job = DiskJob::ManualScan;
    // The figure of "Number of Detected Files Found:": counted after the
    // ignore list for the manual scan, before it for the two others.
    qsizetype detectedCount = 0;
    int ignoredCount = 0;         // detections the ignore list removed
    qsizetype reportedCount = 0;  // rows the scan added to the report
    bool refused = false;         // autoscan is engaged: a location was not searched
    bool interrupted = false;     // the stop button ended it early
    bool alert = false;           // a location-schedule scan found something
    ContentTally::Counts content; // what the content checks could not do
    // Folders of its locations the scan could not read, and the first of them.
    qint64 unreadableFolders = 0;
    QByteArray firstUnreadableFolder;
};

// What a scan does besides walking its locations: the program's scans follow
// the whole procedure (the process check of every pass, the temp folder's
// listing, the time of a manual scan in "timestamp.txt"); a command line
// asked to scan some paths scans those alone.
enum class ScanScope { WholeProcedure, LocationsOnly };

class Clock;
class SettingsStore;

// The scan engine. It runs the manual scan (every location of a scan list
// searched for the eleven patterns, the known names collected, the ignored
// ones dropped, every detection looked up and reported), the location
// schedule's scan and the Active Agent's pass, one at a time. It holds the
// scan's working state and tells what happens through typed signals; it
// writes no status line, plays no cue and shows nothing: a narrator turns its
// signals into words and sounds. The walks run on a worker thread, so the
// GUI thread never waits for the disk.
class ScanEngine : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore &settings;            // timestamp.txt, AntiIgnore.txt
        const DefinitionDatabase &database; // exclusion list and detail look-ups
        ProcessTable &processes;
        DirectoryWalker &walker;
        const Clock &clock;
        QString tempFolder; // the fixed temp folder every pass lists
        // The hash lists' folder, whose signatures every file of a location
        // is checked against; empty: names alone.
        QString signatureFolder;
    };

    // The temp folder every pass lists: this system's stand-in for "C:\temp".
    static QString systemTempFolder();

    explicit ScanEngine(Services services, QObject *parent = nullptr);
    ~ScanEngine() override;

    // The DefinitionList the scans compare names with (loaded at start-up).
    void setDefinitionList(const QStringList &definitionList);
    // One more kind of detection that reads the walked files, after the hash
    // lists; not while a scan runs.
    void addDetector(std::shared_ptr<Detector> detector);
    // Keeps the content checks' verdicts in this file between scans, so that
    // an unchanged file is not read again (see VerdictCache). Not while a
    // scan runs. `settleTime`: see VerdictCache (tests shorten it).
    void setVerdictFile(const QString &filePath,
                        std::chrono::nanoseconds settleTime = VerdictCache::kSettleTime);
    // The program folder's file of verdicts.
    static QString verdictFileName() { return QStringLiteral("verdicts.cache"); }
    // Autoscan engaged ("Autoscan.txt" holds "ON"): every scan refuses to search.
    void setAutoscanEngaged(bool engaged) { m_autoscanEngaged = engaged; }
    bool autoscanEngaged() const { return m_autoscanEngaged; }
    // Not while a scan runs.
    void setScope(ScanScope scope);
    // Folders this engine's scans never enter besides those of the settings
    // (NeverScanned.txt and the quarantine's), read at every location.
    void setExtraExcludedFolders(const QList<QByteArray> &folders) { m_excludedFolders = folders; }

    // Starts the manual scan over the scan list (as `job`: the Start Scan
    // button's or the scan schedule's); false, and nothing happens, while a
    // scan is running. The scan goes on in the event loop and ends with
    // finished().
    bool startManualScan(const QStringList &scanList, DiskJob job = DiskJob::ManualScan);
    // The location schedule's scan of the default location; false while a scan runs.
    bool startFileScheduleScan(const QString &location);
    // One Active Agent pass over `location`; false while a scan runs.
    bool startAgentPass(const QString &location);
    DiskJob job() const { return m_job; }
    // The stop button: the walk ends before its next entry, no further
    // location starts, the results of what was found are still given.
    void stop();
    // Lets a walk that was asked to stop go on, if it has not ended yet.
    void clearStopRequest() { m_runner.clearStop(); }

    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_runner.stopRequested(); }
    ScanRunning scanRunning() const { return m_scanRunning; }
    const QString &currentLocation() const { return m_currentLocation; }
    const QString &lastScanTime() const { return m_lastScanTime; }
    const DetectionList &detectionList() const { return m_detections; }
    // The running counts of the scan in progress (or the last one).
    const WalkTally &walkTally() const { return m_runner.tally(); }

Q_SIGNALS:
    // A scan began. A manual scan's report starts empty.
    void started(brindle::DiskJob job);
    // The scan works on `location` now: each location of a manual scan (its
    // ScanRunning "ON"), the one location of the two others once they search.
    void locationStarted(brindle::DiskJob job, const QString &location);
    // Autoscan is engaged: the location is not searched.
    void refused(brindle::DiskJob job);
    // The walk of a location begins: the time stamped (manual scans only)
    // and the first pass's type.
    void searchStarted(const QString &lastScanTime, const QString &typeText);
    // At most about twenty a second however fast the walk goes.
    void progress(const QString &currentFile, const QString &typeText);
    // A detector's data (the hash lists) was loaded for this scan, at its
    // first scan or because it changed since the last load; not at every
    // scan that uses it: what the load has to tell.
    void detectorLoaded(const QStringList &statusLines);
    void stopped(); // the stop button was pressed
    void detected(const brindle::Detection &detection);
    // A file the walk just found to be a detection, told as it is found and
    // for every file (a name found in several folders is told for each),
    // the ignore list and the never-reported name already left out, the
    // definitions' details looked up. The report comes from detected(); this
    // is for a reader who wants each find at once (brindle-scan).
    void fileFound(const brindle::Detection &detection);
    void scanRunningChanged(brindle::ScanRunning scanRunning);
    void finished(const brindle::ScanResult &result);
    // Right after finished(), once every listener has had the result: the
    // engine is free, and the disks may go to the next job.
    void jobDone(brindle::DiskJob job);

private:
    void begin(DiskJob job);
    void nextLocation();
    void startWalk(const QString &location);
    bool refuseWhileAutoscanEngaged();
    void onFileFound(Detection detection);
    void onLocationFinished(const LocationFindings &findings);
    void countBeforeIgnoring();
    void finishFileScheduleScan();
    void finishAgentPass();
    void reportDetections();
    void applyIgnoreList();
    void finishManualScan();
    void setScanRunning(ScanRunning value);
    void finish();

    Services m_services;
    LocationRunner m_runner;
    DefinitionReadCache m_definitionReads;
    QList<QByteArray> m_excludedFolders;
    std::shared_ptr<const Detector> m_nameDetector;
    const DefinitionTable *m_reportTable = nullptr; // while reporting
    bool m_autoscanEngaged = false;
    ScanScope m_scope = ScanScope::WholeProcedure;
    QStringList m_walkIgnoreList; // for fileFound, read as each walk starts
    bool m_running = false;
    DiskJob m_job = DiskJob::ManualScan;
    QStringList m_scanList;
    qsizetype m_nextLocation = 0;
    ScanRunning m_scanRunning = ScanRunning::Unset;
    QString m_currentLocation;
    QString m_lastScanTime;
    DetectionList m_detections;
    ScanResult m_result;
};

} // namespace brindle

Q_DECLARE_METATYPE(brindle::ScanResult)
Q_DECLARE_METATYPE(brindle::ScanRunning)
