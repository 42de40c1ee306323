#pragma once

#include "platform/directory_walker.h"
#include "platform/walk_memory.h"
#include "scan/content_tally.h"
#include "scan/definition_index.h"
#include "scan/detector.h"
#include "scan/exclusion_filter.h"
#include "scan/location_findings.h"
#include "scan/pass_pattern_table.h"
#include "scan/verdict_cache.h"
#include "signatures/signature_index.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace brindle {

// What repeated scans of one location keep between them: the listings of the
// location's folders, only the entries some pass matches (and, while some
// detector reads files, every file it read, with what it gave), and those of
// the temp folder, only its ".txt" names; and, beside each folder, its
// findings (FolderFindings) under the definitions, exclusions and detectors'
// data they were made with. When those change, the findings are made again
// from the listings kept, and the files read again when a detector's data or
// the exclusions changed; the ignore list is applied after the walk and may
// change freely. A scan of another location starts afresh. Which entries are
// kept is the scan's visitor's to say, as it matches them.
class LocationMemory {
public:
    LocationMemory();
    WalkMemory location;
    WalkMemory temp;

    // The keys of what a scan with these definitions, exclusions and
    // detectors makes: of its findings, and of what the files gave. Each is
    // the last scan's while what it depends on did not change (a detector's
    // data: its serial), and a key once left is never given again.
    struct Keys {
        quint64 findings = 0;
        quint64 content = 0;
    };
    Keys keysFor(const DefinitionIndex &definitions, const ExclusionFilter &exclusions,
                 const std::vector<const Detector *> &detectors);

private:
    quint64 m_definitionsSerial = 0;
    std::vector<quint64> m_detectorSerials;
    ExclusionFilter m_exclusions;
    Keys m_keys;
    quint64 m_lastKey = 0;
};

// Running counts of the walks of a scan, written by the walking thread and
// read by others while it goes on: every entry looked at, and the known names
// and matched contents found (distinct within each location, before the
// ignore list).
struct WalkTally {
    std::atomic<qint64> entriesLookedAt{0};
    std::atomic<qint64> knownNamesFound{0};
    ContentTally content;
};

// The search of one location for every pass of the table at once: a single
// walk classifies each entry by the passes whose pattern it matches and keeps
// the names the DefinitionList knows, pass by pass, in the order that
// separate searches per pass would have found them; with detectors that read
// files (the hash lists), the same walk reads, on its listing threads (large
// files on its reading threads), every regular file of a size one of them
// wants. Then the temp folder is listed
// once for "*.txt".
// Safe to run on a worker thread: it only reads its inputs and reports
// progress through the sink.
class LocationScan {
public:
    class ProgressSink {
    public:
        virtual ~ProgressSink() = default;
        // The path of a file just found, and the type of the first pass it matched.
        virtual void currentFile(const QString &path, const QString &typeText) = 0;
        // A file the walk just found to be a detection, as it finds it: every
        // file, also one whose name was found before. A find by its name
        // comes without a detector (the known names are the scan's own
        // data); one by a detector that reads files, with it. A walk through
        // a memory tells only what it reads again.
        virtual void fileFound(const Detection &detection) { Q_UNUSED(detection); }
    };

    LocationScan(DirectoryWalker &walker, const DefinitionIndex &definitions,
                 const ExclusionFilter &exclusions,
                 const QList<PassPattern> &table = passPatternTable());

    // Progress is handed on at most once per interval, so that a fast walk
    // cannot flood whoever shows it.
    void setProgressInterval(std::chrono::milliseconds interval) { m_progressInterval = interval; }
    // Counts into `tally` (none: nothing is counted).
    void setTally(WalkTally *tally) { m_tally = tally; }
    // Folders the walks never enter; they must outlive run().
    void setExcludedFolders(const ExcludedFolders *excluded) { m_excluded = excluded; }
    // The detectors every file of the location is looked at by, whatever its
    // name, in order (none: names alone). The temp folder's listing stays a
    // listing of names.
    void setDetectors(std::vector<std::shared_ptr<const Detector>> detectors)
    {
        m_detectors = std::move(detectors);
    }
    // Verdicts kept between scans, which the detectors' reads use and feed
    // (none: every file of a wanted size is read).
    void setVerdicts(VerdictCache *verdicts, qint64 settledBeforeNs)
    {
        m_verdicts = verdicts;
        m_settledBeforeNs = settledBeforeNs;
    }
    // The hash lists of an index as the one such detector (none, or an empty
    // index: names alone).
    void setSignatures(const SignatureIndex *signatures);

    // With a memory, folders unchanged since its last scan are not read again
    // and subtrees unchanged not even entered (see WalkMemory); the findings
    // are those of a scan without it.
    LocationFindings run(const QString &location, const QString &tempFolder,
                         const std::atomic<bool> &stopRequested, ProgressSink *progress = nullptr,
                         LocationMemory *memory = nullptr) const;

private:
    DirectoryWalker &m_walker;
    const DefinitionIndex &m_definitions;
    const ExclusionFilter &m_exclusions;
    QList<PassPattern> m_table;
    PassMatcher m_matcher;
    std::chrono::milliseconds m_progressInterval{50};
    WalkTally *m_tally = nullptr;
    const ExcludedFolders *m_excluded = nullptr;
    std::vector<std::shared_ptr<const Detector>> m_detectors;
    VerdictCache *m_verdicts = nullptr;
    qint64 m_settledBeforeNs = 0;
};

} // namespace brindle
