#pragma once

#include "platform/directory_walker.h"
#include "platform/leavable_worker.h"
#include "platform/process_table.h"
#include "scan/archive_detector.h"
#include "scan/definition_index.h"
#include "scan/detector.h"
#include "scan/location_findings.h"
#include "scan/location_scan.h"
#include "scan/verdict_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace brindle {

// Runs the passes of one location off the GUI thread: the process check of
// every pass, then one walk of the location for all patterns, then the temp
// folder's listing. Progress and the findings come back as signals on the
// thread that owns the runner. Scans of every kind build on it.
//
// A stop never waits long for the disk: a walk that has not ended a moment
// after it was asked to (a read on a hung file system, which no flag can
// interrupt) is left behind, and the location ends with what the earlier
// ones found; the thread ends whenever its read returns.
class LocationRunner : public QObject {
    Q_OBJECT
public:
    // How long a stopped walk may take to end before it is left behind.
    static constexpr std::chrono::milliseconds kStopGrace{400};

    // The walker and the process table must live as long as the process: a
    // walk left behind may still use them.
    LocationRunner(DirectoryWalker &walker, ProcessTable &processes, QString tempFolder,
                   QObject *parent = nullptr);
    ~LocationRunner() override; // stops a running walk; leaves it behind after kStopGrace

    void setDefinitionList(const QStringList &definitionList);
    const QString &tempFolder() const { return m_tempFolder; }
    // Whether each location is walked alone, without the process check and
    // the temp folder's listing that the program's scans add to it. Not
    // while a location runs.
    void setLocationsOnly(bool locationsOnly) { m_locationsOnly = locationsOnly; }
    // The hash lists' folder (empty: names alone). Each location's walk
    // loads the lists first when they changed since they were last loaded.
    // Not while a location runs.
    void setSignatureFolder(const QString &folder);
    // The file that keeps the content checks' verdicts between scans (empty:
    // none kept; every scan reads every file of a wanted size). Not while a
    // location runs. `settleTime`: see VerdictCache (tests shorten it).
    void setVerdictFile(const QString &filePath,
                        std::chrono::nanoseconds settleTime = VerdictCache::kSettleTime);
    // One more detector that reads the walked files, after those there are.
    // Each location's walk refreshes every detector's data first. Not while
    // a location runs.
    void addDetector(std::shared_ptr<Detector> detector);
    // The folders no walk enters from the next location on (see
    // ExcludedFolders): who they are is looked up as each walk starts.
    void setExcludedFolders(const QList<QByteArray> &folders) { m_excludedFolders = folders; }
    // The look inside archives, after every other detector: each walk hands
    // it the detectors that judge content, and the known names. Not while a
    // location runs.
    void setArchiveDetector(std::shared_ptr<ArchiveDetector> archives);

    // Starts the passes over `location`; false (and nothing happens) while
    // another location is still running. A repeated scan of one location
    // remembers the listings of the last such scan and reads again only the
    // folders that changed since.
    enum class Repeat { No, Yes };
    bool start(const QString &location, const QStringList &exclusionList,
               Repeat repeat = Repeat::No);
    bool isRunning() const { return m_worker.isRunning(); }

    // The stop flag, checked by the walk before every entry. A walk that has
    // not ended kStopGrace after a stop is left behind: finished() comes
    // then, with what the walk's location found left out.
    void requestStop();
    void clearStop();
    bool stopRequested() const { return m_stopRequested; }

    // What the walks counted since the last reset, readable while one runs.
    const WalkTally &tally() const { return *m_tally; }
    void resetTally();

Q_SIGNALS:
    // At most about twenty a second however fast the walk goes.
    void progress(const QString &currentFile, const QString &typeText);
    // A detector loaded its data afresh, before the walk that uses it: what
    // the load has to tell.
    void detectorLoaded(const QStringList &statusLines);
    // A file the walk just found to be a detection (see
    // LocationScan::ProgressSink::fileFound).
    void fileFound(const brindle::Detection &detection);
    void finished(const brindle::LocationFindings &findings);

private:
    void onWorkerFinished(const std::shared_ptr<LocationFindings> &findings);
    void leaveStoppedWalk();

    DirectoryWalker &m_walker;
    ProcessTable &m_processes;
    QString m_tempFolder;
    bool m_locationsOnly = false;
    std::shared_ptr<const DefinitionIndex> m_definitions;
    bool m_stopRequested = false;
    // The running walk's own stop flag: a walk left behind keeps its flag
    // set whatever the next walk's does.
    std::shared_ptr<std::atomic<bool>> m_walkStop;
    std::shared_ptr<WalkTally> m_tally = std::make_shared<WalkTally>();
    LeavableWorker m_worker;
    QTimer m_stopGrace;
    std::shared_ptr<LocationMemory> m_memory; // of the repeated scans
    // The detectors that read files, the hash lists' first. Refreshed by one
    // worker at a time, read by the walk's threads while it runs; a walk left
    // behind holds its own references to them.
    std::vector<std::shared_ptr<Detector>> m_detectors;
    bool m_hashLists = false; // the first detector reads the hash lists
    // The verdicts kept between scans, shared with the walks (a walk left
    // behind included), which load and save them; none without a file.
    std::shared_ptr<VerdictStore> m_verdicts;
    std::shared_ptr<ArchiveDetector> m_archives;
    QString m_signatureFolder;
    QList<QByteArray> m_excludedFolders;
};

} // namespace brindle
