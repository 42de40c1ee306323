#include "scan/location_scan.h"

#include "scan/wildcard_pattern.h"

#include <QFile>
#include <QSet>

#include <bit>

namespace brindle {

namespace {

// Keeps the first spelling of each name, without regard to case.
class DistinctNames {
public:
    void add(const QString &name, QByteArrayView rawName, const QByteArray &rawPath)
    {
        const QString folded = name.toCaseFolded();
        if (m_seen.contains(folded))
            return;
        m_seen.insert(folded);
        m_names.append(FoundName{name, rawName.toByteArray(), rawPath});
    }
    QList<FoundName> take() { return std::move(m_names); }

private:
    QSet<QString> m_seen;
    QList<FoundName> m_names;
};

// Counts into a scan's tally, when it has one: every entry, and each known
// name the first time this walk finds it.
class TallyCounter {
public:
    explicit TallyCounter(WalkTally *tally) : m_tally(tally) {}
    void entry() const
    {
        if (m_tally)
            m_tally->entriesLookedAt.fetch_add(1, std::memory_order_relaxed);
    }
    void knownName(const QString &name)
    {
        if (!m_tally)
            return;
        const qsizetype before = m_names.size();
        m_names.insert(name.toCaseFolded());
        if (m_names.size() != before)
            m_tally->knownNamesFound.fetch_add(1, std::memory_order_relaxed);
    }

private:
    WalkTally *m_tally;
    QSet<QString> m_names;
};

class LocationVisitor final : public WalkVisitor {
public:
    LocationVisitor(const PassMatcher &matcher, const QList<PassPattern> &table,
                    const DefinitionIndex &definitions, const ExclusionFilter &exclusions,
                    const std::atomic<bool> &stopRequested, LocationScan::ProgressSink *progress,
                    std::chrono::milliseconds progressInterval, WalkTally *tally)
        : m_matcher(matcher), m_table(table), m_definitions(definitions), m_exclusions(exclusions),
          m_stopRequested(stopRequested), m_progress(progress),
          m_progressInterval(progressInterval), m_tally(tally), m_passes(table.size())
    {
    }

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
        const std::uint32_t passes = m_matcher.match(entry.name);
        if (passes == 0)
            return;
        const int firstPass = std::countr_zero(passes);
        if (m_progress)
            showProgress(entry, firstPass);
        if (!m_definitions.containsRaw(entry.name))
            return;
        const QByteArray rawPath = entry.fullPath();
        if (m_exclusions.excludes(QFile::decodeName(rawPath)))
            return;
        const QString name = QFile::decodeName(entry.name.toByteArray());
        m_tally.knownName(name);
        for (qsizetype pass = firstPass; pass < m_passes.size(); ++pass) {
            if (passes & (std::uint32_t(1) << pass))
                m_passes[pass].add(name, entry.name, rawPath);
        }
    }

    QList<QList<FoundName>> takePasses()
    {
        QList<QList<FoundName>> result;
        for (DistinctNames &names : m_passes)
            result.append(names.take());
        return result;
    }
    bool stopped() const { return m_stopped; }

private:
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
    QList<DistinctNames> m_passes;
    mutable bool m_stopped = false;
};

// The temp folder's listing: plain text files only, in folders that are not
// hidden, known names kept.
class TempListingVisitor final : public WalkVisitor {
public:
    TempListingVisitor(const DefinitionIndex &definitions, WalkTally *tally)
        : m_definitions(definitions), m_tally(tally)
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
        m_tally.knownName(name);
        m_names.add(name, entry.name, entry.fullPath());
    }
    QList<FoundName> take() { return m_names.take(); }

private:
    const DefinitionIndex &m_definitions;
    TallyCounter m_tally;
    const WildcardPattern m_pattern{QStringLiteral("*.txt")};
    DistinctNames m_names;
};

} // namespace

LocationMemory::LocationMemory(const QList<PassPattern> &table)
    : location(
          [matcher = PassMatcher(table)](QByteArrayView name) { return matcher.match(name) != 0; }),
      temp([pattern = WildcardPattern(QStringLiteral("*.txt"))](QByteArrayView name) {
          return pattern.matches(QFile::decodeName(name.toByteArray()));
      })
{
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
    LocationFindings findings;
    LocationVisitor visitor(m_matcher, m_table, m_definitions, m_exclusions, stopRequested,
                            progress, m_progressInterval, m_tally);
    m_walker.walk(QFile::encodeName(location), visitor,
                  WalkOptions{true, memory ? &memory->location : nullptr});
    findings.passes = visitor.takePasses();
    findings.stopped = visitor.stopped();

    TempListingVisitor tempVisitor(m_definitions, m_tally);
    m_walker.walk(QFile::encodeName(tempFolder), tempVisitor,
                  WalkOptions{false, memory ? &memory->temp : nullptr});
    findings.tempListing = tempVisitor.take();
    return findings;
}

} // namespace brindle
