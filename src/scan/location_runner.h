#pragma once

#include "platform/directory_walker.h"
#include "platform/process_table.h"
#include "scan/definition_index.h"
#include "scan/location_findings.h"
#include "scan/location_scan.h"
#include "signatures/signature_read_cache.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

namespace brindle {

// Runs the passes of one location off the GUI thread: the process check of
// every pass, then one walk of the location for all patterns, then the temp
// folder's listing. Progress and the findings come back as signals on the
// thread that owns the runner. Scans of every kind build on it.
class LocationRunner : public QObject {
    Q_OBJECT
public:
    LocationRunner(DirectoryWalker &walker, ProcessTable &processes, QString tempFolder,
                   QObject *parent = nullptr);
    ~LocationRunner() override; // stops a running walk and waits for it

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

    // Starts the passes over `location`; false (and nothing happens) while
    // another location is still running. A repeated scan of one location
    // remembers the listings of the last such scan and reads again only the
    // folders that changed since.
    enum class Repeat { No, Yes };
    bool start(const QString &location, const QStringList &exclusionList,
               Repeat repeat = Repeat::No);
    bool isRunning() const { return m_worker != nullptr; }

    // The stop flag, checked by the walk before every entry.
    void requestStop() { m_stopRequested = true; }
    void clearStop() { m_stopRequested = false; }
    bool stopRequested() const { return m_stopRequested; }

    // What the walks counted since the last reset, readable while one runs.
    const WalkTally &tally() const { return m_tally; }
    void resetTally();

Q_SIGNALS:
    // At most about twenty a second however fast the walk goes.
    void progress(const QString &currentFile, const QString &typeText);
    // The hash lists were loaded afresh, before the walk that uses them.
    void hashListsLoaded(const brindle::SignatureLoad &load);
    // A file the walk just found to be a detection (see
    // LocationScan::ProgressSink::fileFound); `find.signature` is what its
    // content matched when `byContent`.
    void fileFound(const brindle::ContentFind &find, bool byContent);
    void finished(const brindle::LocationFindings &findings);

private:
    void onWorkerFinished();

    DirectoryWalker &m_walker;
    ProcessTable &m_processes;
    QString m_tempFolder;
    bool m_locationsOnly = false;
    std::shared_ptr<const DefinitionIndex> m_definitions;
    std::atomic<bool> m_stopRequested{false};
    WalkTally m_tally;
    QThread *m_worker = nullptr;
    std::shared_ptr<LocationFindings> m_findings;
    std::shared_ptr<LocationMemory> m_memory; // of the repeated scans
    // Read by one worker at a time.
    std::shared_ptr<SignatureReadCache> m_signatures = std::make_shared<SignatureReadCache>();
};

} // namespace brindle
