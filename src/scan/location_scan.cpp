#include "scan/location_scan.h"

#include "platform/path_text.h"
#include "scan/detector_inspector.h"
#include "scan/folder_findings.h"
#include "scan/hash_list_detector.h"
#include "scan/name_detector.h"

#include <QFile>

#include <bit>
#include <vector>

namespace brindle {

namespace {

// Gathers the hits of a walk folder by folder: each folder entered gets its
// own findings, which join those of the folder it lies in when it is left,
// and which the memory keeps for the next walk. Walked without a memory, every
// hit goes straight to the walk's own findings at the bottom.
class FindingsStack {
public:
    FindingsStack() : m_open(1) {}

    void add(const PassHit &hit)
    {
        FolderFindings &top = m_open.back();
        if (m_open.size() > 1)
            top.own.add(hit);
        top.subtree.add(hit);
    }
    void enter() { m_open.emplace_back(); }
    void ownUnchanged(const WalkSummary &kept)
    {
        const auto &findings = static_cast<const FolderFindings &>(kept);
        m_open.back().own.addAll(findings.own);
        m_open.back().subtree.addAll(findings.own);
    }
    void subtreeUnchanged(const WalkSummary &kept)
    {
        m_open.back().subtree.addAll(static_cast<const FolderFindings &>(kept).subtree);
    }
    std::shared_ptr<const WalkSummary> leave()
    {
        Q_ASSERT(m_open.size() > 1);
        FolderFindings left = std::move(m_open.back());
        m_open.pop_back();
        m_open.back().subtree.addAll(left.subtree);
        // Most folders find nothing: they share one empty summary.
        static const auto nothing = std::make_shared<const FolderFindings>();
        if (left.own.isEmpty() && left.subtree.isEmpty())
            return nothing;
        return std::make_shared<const FolderFindings>(std::move(left));
    }
    // Everything found, also in the folders a stopped walk did not leave.
    PassHits take()
    {
        while (m_open.size() > 1)
            leave();
        return std::move(m_open.back().subtree);
    }

private:
    std::vector<FolderFindings> m_open; // the walk's own at the bottom
};

// Counts into a scan's tally, when it has one: every entry, and each
// detection the first time this walk finds it (a known name, or a file a
// detector found).
class TallyCounter {
public:
    explicit TallyCounter(WalkTally *tally) : m_tally(tally) {}
    void entry() const
    {
        if (m_tally)
            m_tally->entriesLookedAt.fetch_add(1, std::memory_order_relaxed);
    }
    void found(const PassHit &hit)
    {
        if (!m_tally)
            return;
        const qsizetype before = m_names.size() + m_files.size();
        if (hit.passes != 0)
            m_names.insert(hit.folded);
        else
            m_files.insert(hit.detection.identity());
        if (m_names.size() + m_files.size() != before)
            m_tally->knownNamesFound.fetch_add(1, std::memory_order_relaxed);
    }

private:
    WalkTally *m_tally;
    QSet<QString> m_names;           // known names, letter case aside
    QSet<DetectionIdentity> m_files; // the detectors' finds
};

// A name ends in ".txt", letter case aside: the temp folder's pattern, on the
// bytes the file system gave.
bool isTextFileName(QByteArrayView name)
{
    return name.size() >= 4 && name.last(4).compare(".txt", Qt::CaseInsensitive) == 0;
}

// A visitor whose findings a memory keeps folder by folder, under a key.
class FindingsVisitor : public WalkVisitor {
public:
    explicit FindingsVisitor(quint64 findingsKey) : m_findingsKey(findingsKey) {}

    quint64 summaryKey() const override { return m_findingsKey; }
    void folderEntered(QByteArrayView, const WalkSummary *) override { m_findings.enter(); }
    void ownEntriesUnchanged(const WalkSummary &kept) override { m_findings.ownUnchanged(kept); }
    void subtreeUnchanged(QByteArrayView, const WalkSummary &kept) override
    {
        m_findings.subtreeUnchanged(kept);
    }
    std::shared_ptr<const WalkSummary> folderLeft(QByteArrayView) override
    {
        return m_findings.leave();
    }

protected:
    FindingsStack m_findings;

private:
    const quint64 m_findingsKey;
};

// The detectors that read files, as the walk's inspector sees them.
using FileDetectors = std::vector<std::shared_ptr<const Detector>>;

class LocationVisitor final : public FindingsVisitor {
public:
    LocationVisitor(const PassMatcher &matcher, const QList<PassPattern> &table,
                    const DefinitionIndex &definitions, const ExclusionFilter &exclusions,
                    const FileDetectors &detectors, const std::atomic<bool> &stopRequested,
                    LocationScan::ProgressSink *progress,
                    std::chrono::milliseconds progressInterval, quint64 findingsKey,
                    WalkTally *tally)
        : FindingsVisitor(findingsKey), m_matcher(matcher), m_table(table),
          m_definitions(definitions), m_exclusions(exclusions), m_detectors(detectors),
          m_stopRequested(stopRequested), m_progress(progress),
          m_progressInterval(progressInterval), m_tally(tally)
    {
    }

    // The memory keeps what some pass matches: the one match of the name.
    bool keepsLastEntry() const override { return m_lastPasses != 0; }

    void folderUnreadable(QByteArrayView folderPath, int) override
    {
        if (m_unreadableFolders++ == 0) {
            m_firstUnreadableFolder = folderPath.toByteArray();
            if (m_firstUnreadableFolder.size() > 1 && m_firstUnreadableFolder.endsWith('/'))
                m_firstUnreadableFolder.chop(1);
        }
    }
    qint64 unreadableFolders() const { return m_unreadableFolders; }
    const QByteArray &firstUnreadableFolder() const { return m_firstUnreadableFolder; }

    bool stopRequested() const override
    {
        if (m_stopRequested.load(std::memory_order_relaxed)) {
            m_stopped = true;
            return true;
        }
        return false;
    }

    void visit(const WalkEntry &entry) override
    {
        m_tally.entry();
        // The walk's inspector read the file and left out what the
        // exclusions exclude: a finding is a detection.
        if (entry.look && entry.look->finding != 0)
            addFileHit(entry);
        m_lastPasses = m_matcher.match(entry.name);
        if (m_lastPasses == 0)
            return;
        if (m_progress)
            showProgress(entry, std::countr_zero(m_lastPasses));
        if (!m_definitions.containsRaw(entry.name))
            return;
        const QByteArray rawPath = entry.fullPath();
        if (m_exclusions.excludes(QFile::decodeName(rawPath)))
            return;
        const QString name = QFile::decodeName(entry.name.toByteArray());
        addHit(PassHit{
            Detection{FoundName{name, entry.name.toByteArray(), rawPath}, {}, NameMatch{}, {}},
            name.toCaseFolded(), m_lastPasses});
    }

    PassHits takeHits() { return m_findings.take(); }
    bool stopped() const { return m_stopped; }

private:
    void addFileHit(const WalkEntry &entry)
    {
        const DetectorInspector::Split finding = DetectorInspector::split(entry.look->finding);
        // A finding kept under another list of detectors is never given back
        // (the inspector's key changes with it).
        Q_ASSERT(finding.detector < m_detectors.size());
        const std::shared_ptr<const Detector> &detector = m_detectors[finding.detector];
        const QString name = QFile::decodeName(entry.name.toByteArray());
        PassHit hit{
            detector->detectionOf(FoundName{name, entry.name.toByteArray(), entry.fullPath()},
                                  finding.finding, entry.look->status.size),
            {},
            0};
        hit.detection.detector = detector;
        addHit(hit);
    }

    void addHit(const PassHit &hit)
    {
        m_tally.found(hit);
        m_findings.add(hit);
        if (m_progress)
            m_progress->fileFound(hit.detection);
    }

    void showProgress(const WalkEntry &entry, int firstPass)
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_lastProgress && now - *m_lastProgress < m_progressInterval)
            return;
        const QString path = QFile::decodeName(entry.fullPath());
        if (m_exclusions.excludes(path))
            return;
        m_lastProgress = now;
        m_progress->currentFile(path, m_table.at(firstPass).typeText);
    }

    const PassMatcher &m_matcher;
    const QList<PassPattern> &m_table;
    const DefinitionIndex &m_definitions;
    const ExclusionFilter &m_exclusions;
    const FileDetectors &m_detectors;
    const std::atomic<bool> &m_stopRequested;
    LocationScan::ProgressSink *m_progress;
    std::chrono::milliseconds m_progressInterval;
    std::optional<std::chrono::steady_clock::time_point> m_lastProgress;
    TallyCounter m_tally;
    std::uint32_t m_lastPasses = 0;
    mutable bool m_stopped = false;
    qint64 m_unreadableFolders = 0;
    QByteArray m_firstUnreadableFolder;
};

// The temp folder's listing: plain text files only, in folders that are not
// hidden, known names kept.
class TempListingVisitor final : public FindingsVisitor {
public:
    TempListingVisitor(const DefinitionIndex &definitions, quint64 findingsKey, WalkTally *tally,
                       LocationScan::ProgressSink *progress)
        : FindingsVisitor(findingsKey), m_definitions(definitions), m_tally(tally),
          m_progress(progress)
    {
    }

    // The memory keeps the ".txt" names: the one match of the name.
    bool keepsLastEntry() const override { return m_lastIsText; }

    void visit(const WalkEntry &entry) override
    {
        m_tally.entry();
        m_lastIsText = isTextFileName(entry.name);
        if (!m_lastIsText || entry.kind != WalkEntry::Kind::RegularFile || entry.isHidden())
            return;
        if (!m_definitions.containsRaw(entry.name))
            return;
        const QString name = QFile::decodeName(entry.name.toByteArray());
        const PassHit hit{
            Detection{
                FoundName{name, entry.name.toByteArray(), entry.fullPath()}, {}, NameMatch{}, {}},
            name.toCaseFolded(), 1};
        m_tally.found(hit);
        m_findings.add(hit);
        if (m_progress)
            m_progress->fileFound(hit.detection);
    }

    PassHits takeHits() { return m_findings.take(); }

private:
    const DefinitionIndex &m_definitions;
    TallyCounter m_tally;
    bool m_lastIsText = false;
    LocationScan::ProgressSink *m_progress;
};

} // namespace

LocationMemory::LocationMemory()
{
    // The visitors tell which entries to keep (the location's: what some
    // pass matches; the temp folder's: its ".txt" names). The temp folder's
    // listing reads names alone: a write to a file there changes nothing it
    // finds.
    temp.setFileWritesMatter(false);
}

LocationMemory::Keys LocationMemory::keysFor(const DefinitionIndex &definitions,
                                             const ExclusionFilter &exclusions,
                                             const std::vector<const Detector *> &detectors)
{
    std::vector<quint64> serials;
    serials.reserve(detectors.size());
    for (const Detector *detector : detectors)
        serials.push_back(detector->serial());
    const bool contentChanged =
        m_keys.content == 0 || serials != m_detectorSerials || !(exclusions == m_exclusions);
    if (contentChanged || m_keys.findings == 0 || definitions.serial() != m_definitionsSerial)
        m_keys.findings = ++m_lastKey;
    if (contentChanged)
        m_keys.content = ++m_lastKey;
    m_definitionsSerial = definitions.serial();
    m_detectorSerials = std::move(serials);
    m_exclusions = exclusions;
    return m_keys;
}

void LocationScan::setSignatures(const SignatureIndex *signatures)
{
    m_detectors.clear();
    // The index outlives the scan: the detector only borrows it.
    if (signatures)
        m_detectors.push_back(std::make_shared<const HashListDetector>(
            std::shared_ptr<const SignatureIndex>(std::shared_ptr<void>(), signatures)));
}

LocationScan::LocationScan(DirectoryWalker &walker, const DefinitionIndex &definitions,
                           const ExclusionFilter &exclusions, const QList<PassPattern> &table)
    : m_walker(walker), m_definitions(definitions), m_exclusions(exclusions), m_table(table),
      m_matcher(table)
{
}

LocationFindings LocationScan::run(const QString &location, const QString &tempFolder,
                                   const std::atomic<bool> &stopRequested, ProgressSink *progress,
                                   LocationMemory *memory) const
{
    // Those without data to read files for are left out, so that a scan by
    // names alone looks at no file's size.
    FileDetectors reading;
    std::vector<const Detector *> detectors;
    for (const std::shared_ptr<const Detector> &detector : m_detectors) {
        if (detector->readsFiles()) {
            reading.push_back(detector);
            detectors.push_back(detector.get());
        }
    }
    const LocationMemory::Keys keys = memory
                                          ? memory->keysFor(m_definitions, m_exclusions, detectors)
                                          : LocationMemory::Keys{0, 1};
    std::optional<DetectorInspector> inspector;
    if (!detectors.empty())
        inspector.emplace(detectors, m_exclusions, stopRequested, keys.content,
                          m_tally ? &m_tally->content : nullptr);
    if (inspector)
        inspector->useVerdicts(m_verdicts, m_settledBeforeNs);
    LocationFindings findings;
    LocationVisitor visitor(m_matcher, m_table, m_definitions, m_exclusions, reading, stopRequested,
                            progress, m_progressInterval, keys.findings, m_tally);
    m_walker.walk(path_text::toBytes(location), visitor,
                  WalkOptions{true, memory ? &memory->location : nullptr,
                              inspector ? &*inspector : nullptr, m_excluded});
    const PassHits hits = visitor.takeHits();
    findings.passes = hits.byPass(m_table.size());
    findings.files = hits.ofFiles();
    findings.knownNameFinds = hits.knownNameFinds();
    findings.stopped = visitor.stopped();
    findings.unreadableFolders = visitor.unreadableFolders();
    findings.firstUnreadableFolder = visitor.firstUnreadableFolder();
    // A scan of its locations alone lists no temp folder.
    if (tempFolder.isEmpty())
        return findings;

    TempListingVisitor tempVisitor(m_definitions, keys.findings, m_tally, progress);
    m_walker.walk(QFile::encodeName(tempFolder), tempVisitor,
                  WalkOptions{false, memory ? &memory->temp : nullptr, nullptr, m_excluded});
    const PassHits tempHits = tempVisitor.takeHits();
    findings.tempListing = tempHits.byPass(1).first();
    findings.knownNameFinds.append(tempHits.knownNameFinds());
    return findings;
}

} // namespace brindle
