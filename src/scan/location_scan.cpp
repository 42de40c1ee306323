#include "scan/location_scan.h"

#include "platform/path_text.h"
#include "scan/content_inspector.h"
#include "scan/folder_findings.h"
#include "scan/wildcard_pattern.h"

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
// detection the first time this walk finds it (a known name, or a name with
// the signature its content matched).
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
        const qsizetype before = m_found.size();
        m_found.insert(hit.method == DetectionMethod::ByName
                           ? hit.folded
                           : hit.folded + QChar(0) + QString::number(hit.signature));
        if (m_found.size() != before)
            m_tally->knownNamesFound.fetch_add(1, std::memory_order_relaxed);
    }

private:
    WalkTally *m_tally;
    QSet<QString> m_found;
};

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

class LocationVisitor final : public FindingsVisitor {
public:
    LocationVisitor(const PassMatcher &matcher, const QList<PassPattern> &table,
                    const DefinitionIndex &definitions, const ExclusionFilter &exclusions,
                    const std::atomic<bool> &stopRequested, LocationScan::ProgressSink *progress,
                    std::chrono::milliseconds progressInterval, quint64 findingsKey,
                    WalkTally *tally, const SignatureIndex &signatures)
        : FindingsVisitor(findingsKey), m_matcher(matcher), m_table(table),
          m_definitions(definitions), m_exclusions(exclusions), m_stopRequested(stopRequested),
          m_progress(progress), m_progressInterval(progressInterval), m_tally(tally),
          m_signatures(signatures)
    {
    }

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
        // exclusions exclude: a finding is a match.
        if (entry.look && entry.look->finding != 0)
            addHit(entry, entry.fullPath(), 0, DetectionMethod::ByContent, entry.look->finding,
                   entry.look->status.size);
        const std::uint32_t passes = m_matcher.match(entry.name);
        if (passes == 0)
            return;
        if (m_progress)
            showProgress(entry, std::countr_zero(passes));
        if (!m_definitions.containsRaw(entry.name))
            return;
        const QByteArray rawPath = entry.fullPath();
        if (m_exclusions.excludes(QFile::decodeName(rawPath)))
            return;
        addHit(entry, rawPath, passes, DetectionMethod::ByName, 0, 0);
    }

    PassHits takeHits() { return m_findings.take(); }
    bool stopped() const { return m_stopped; }

private:
    void addHit(const WalkEntry &entry, const QByteArray &rawPath, std::uint32_t passes,
                DetectionMethod method, SignatureId signature, quint64 size)
    {
        const QString name = QFile::decodeName(entry.name.toByteArray());
        const PassHit hit{FoundName{name, entry.name.toByteArray(), rawPath},
                          name.toCaseFolded(),
                          passes,
                          method,
                          signature,
                          size};
        m_tally.found(hit);
        m_findings.add(hit);
        if (!m_progress)
            return;
        if (method == DetectionMethod::ByContent) {
            const ContentSignature content = m_signatures.signature(signature, size);
            m_progress->fileFound(hit.found, &content);
        } else {
            m_progress->fileFound(hit.found, nullptr);
        }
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
    const std::atomic<bool> &m_stopRequested;
    LocationScan::ProgressSink *m_progress;
    std::chrono::milliseconds m_progressInterval;
    std::optional<std::chrono::steady_clock::time_point> m_lastProgress;
    TallyCounter m_tally;
    const SignatureIndex &m_signatures;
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

    void visit(const WalkEntry &entry) override
    {
        m_tally.entry();
        if (entry.kind != WalkEntry::Kind::RegularFile || entry.isHidden())
            return;
        if (!m_definitions.containsRaw(entry.name))
            return;
        const QString name = QFile::decodeName(entry.name.toByteArray());
        if (!m_pattern.matches(name))
            return;
        const PassHit hit{FoundName{name, entry.name.toByteArray(), entry.fullPath()},
                          name.toCaseFolded(), 1};
        m_tally.found(hit);
        m_findings.add(hit);
        if (m_progress)
            m_progress->fileFound(hit.found, nullptr);
    }

    QList<FoundName> take() { return m_findings.take().byPass(1).first(); }

private:
    const DefinitionIndex &m_definitions;
    TallyCounter m_tally;
    LocationScan::ProgressSink *m_progress;
    const WildcardPattern m_pattern{QStringLiteral("*.txt")};
};

} // namespace

LocationMemory::LocationMemory(const QList<PassPattern> &table)
    : location(
          [matcher = PassMatcher(table)](QByteArrayView name) { return matcher.match(name) != 0; }),
      temp([pattern = WildcardPattern(QStringLiteral("*.txt"))](QByteArrayView name) {
          return pattern.matches(QFile::decodeName(name.toByteArray()));
      })
{
    // The temp folder's listing reads names alone: a write to a file there
    // changes nothing it finds.
    temp.setFileWritesMatter(false);
}

LocationMemory::Keys LocationMemory::keysFor(const DefinitionIndex &definitions,
                                             const ExclusionFilter &exclusions,
                                             const SignatureIndex &signatures)
{
    const bool contentChanged = m_keys.content == 0 || signatures.serial() != m_signaturesSerial ||
                                !(exclusions == m_exclusions);
    if (contentChanged || m_keys.findings == 0 || definitions.serial() != m_definitionsSerial)
        m_keys.findings = ++m_lastKey;
    if (contentChanged)
        m_keys.content = ++m_lastKey;
    m_definitionsSerial = definitions.serial();
    m_signaturesSerial = signatures.serial();
    m_exclusions = exclusions;
    return m_keys;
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
    static const SignatureIndex noSignatures;
    const SignatureIndex &signatures = m_signatures ? *m_signatures : noSignatures;
    const LocationMemory::Keys keys = memory
                                          ? memory->keysFor(m_definitions, m_exclusions, signatures)
                                          : LocationMemory::Keys{0, 1};
    std::optional<ContentInspector> inspector;
    if (!signatures.isEmpty())
        inspector.emplace(signatures, m_exclusions, stopRequested, keys.content);
    LocationFindings findings;
    LocationVisitor visitor(m_matcher, m_table, m_definitions, m_exclusions, stopRequested,
                            progress, m_progressInterval, keys.findings, m_tally, signatures);
    m_walker.walk(
        path_text::toBytes(location), visitor,
        WalkOptions{true, memory ? &memory->location : nullptr, inspector ? &*inspector : nullptr});
    const PassHits hits = visitor.takeHits();
    findings.passes = hits.byPass(m_table.size());
    for (const PassHit *hit : hits.byContent())
        findings.content.append(
            ContentFind{hit->found, signatures.signature(hit->signature, hit->size)});
    findings.stopped = visitor.stopped();
    findings.unreadableFolders = visitor.unreadableFolders();
    findings.firstUnreadableFolder = visitor.firstUnreadableFolder();
    // A scan of its locations alone lists no temp folder.
    if (tempFolder.isEmpty())
        return findings;

    TempListingVisitor tempVisitor(m_definitions, keys.findings, m_tally, progress);
    m_walker.walk(QFile::encodeName(tempFolder), tempVisitor,
                  WalkOptions{false, memory ? &memory->temp : nullptr});
    findings.tempListing = tempVisitor.take();
    return findings;
}

} // namespace brindle
