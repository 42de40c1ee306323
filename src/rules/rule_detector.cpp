/*
 * Matches the whole content of files, or loose bytes, with a compiled rule set and words the
 * result for the user. refresh() swaps in a newly loaded set through take(), while a judging call
 * goes on with the set it took at its start. A finding is the rule's place plus one, 0 when no
 * rule matches, and empty when that could not be told. detectionOf() turns the number into the
 * rule's names, so it needs the set the number came from; words() and instanceRule() then go by
 * those names.
 */
#include "rules/rule_detector.h"

#include "scan/walked_content_read.h"

namespace brindle {

namespace rule_texts {

QString problemType()
{
    return QStringLiteral("Rule match");
}

QString severity()
{
    return QStringLiteral("High");
}

QString description(const RuleMatch &match)
{
    const QString where =
        QStringLiteral("the rule %1 of the rules file %2").arg(match.rule, match.rulesFile);
    if (match.description.isEmpty())
        return QStringLiteral("Its content matches %1.").arg(where);
    // Both texts go in with one arg() call, so a "%2" inside a rule's own description stays as
    // written. A description "Packed" for rule R of a.yar gives "Packed (the rule R of the rules
    // file a.yar)".
    return QStringLiteral("%1 (%2)").arg(match.description, where);
}

} // namespace rule_texts

namespace {

// The bytes of the file a listing thread matches, kept between files so
// that the room is not made again for each.
QByteArray &threadContent()
{
    thread_local QByteArray content;
    return content;
}

} // namespace

RuleDetector::RuleDetector(QString signatureFolder)
    : m_folder(std::in_place, std::move(signatureFolder))
{
    // An empty set stands in until the first refresh(), because callers of rules() use the pointer
    // without a null check.
    take(std::make_shared<const RuleSet>());
}

RuleDetector::RuleDetector(std::shared_ptr<const RuleSet> rules)
{
    take(rules ? std::move(rules) : std::make_shared<const RuleSet>());
}

void RuleDetector::take(std::shared_ptr<const RuleSet> rules)
{
    // Asked before the move below, which leaves the pointer null.
    const bool hasRules = !rules->isEmpty();
    m_rules.store(std::move(rules));
    m_hasRules.store(hasRules, std::memory_order_relaxed);
}

std::optional<QStringList> RuleDetector::refresh()
{
    if (!m_folder)
        return std::nullopt;
    std::optional<RuleFolder::Load> load = m_folder->refresh();
    if (!load)
        return std::nullopt;
    take(std::move(load->rules));
    return load->statusLines;
}

std::optional<quint32> RuleDetector::inspect(int folderFd, const char *name, const SeenFile &seen,
                                             const FileRead &read) const
{
    const std::shared_ptr<const RuleSet> set = rules();
    if (set->isEmpty())
        return 0;
    QByteArray &content = threadContent();
    const WalkedContentRead file =
        WalkedContentRead::read(folderFd, name, seen, read, HashNeeds{}, kFileBytesLimit, &content);
    if (!file.hashed.hashed())
        return file.verdict;
    const std::optional<quint32> finding = set->match(content);
    // A large file's room is not kept by a thread that may read no other.
    if (content.capacity() > (qsizetype(1) << 20))
        content = QByteArray();
    return finding;
}

std::optional<quint32> RuleDetector::inspectOpenFile(int fd, const SeenFile &seen,
                                                     const FileRead &read) const
{
    const std::shared_ptr<const RuleSet> set = rules();
    // A file of exactly 67108864 bytes is still read; one byte more gives 0, the same answer as no
    // match.
    if (set->isEmpty() || seen.size > kFileBytesLimit)
        return 0;
    QByteArray &content = threadContent();
    const ContentHasher::Result file = ContentHasher::hashOpenFile(
        fd, HashNeeds{}, &seen, &read.stop,
        HashRules{.passOverMostlyHoles = true, .keptContent = &content});
    // Must give 0 here, before the check below would report the file as undecided.
    if (file.outcome == ContentHasher::Outcome::MostlyHoles)
        return 0;
    if (!file.hashed())
        return std::nullopt; // changed or unreadable: judged again at the next open
    const std::optional<quint32> finding = set->match(content);
    // Capacity is tested, not size: room grown to 3 MiB is given back, while room up to 1 MiB
    // serves the thread's next file.
    if (content.capacity() > (qsizetype(1) << 20))
        content = QByteArray();
    return finding;
}

std::optional<quint32> RuleDetector::judgeSharedRead(const ContentHasher::Result &read,
                                                     QByteArrayView bytes, const char *name,
                                                     const FileRead &file) const
{
    Q_UNUSED(name);
    Q_UNUSED(file);
    Q_UNUSED(read);
    return rules()->match(bytes);
}

std::optional<quint32> RuleDetector::inspectContent(QByteArrayView content,
                                                    const FileRead &read) const
{
    Q_UNUSED(read);
    return rules()->match(content);
}

Detection RuleDetector::detectionOf(const FoundName &found, quint32 finding, quint64 size) const
{
    Q_UNUSED(size);
    const std::shared_ptr<const RuleSet> set = rules();
    Detection detection{found, {}, RuleMatch{}, {}};
    // Finding 3 is the rule at place 2. A number outside the set leaves the evidence empty, which
    // words() shows as "Unknown".
    if (finding >= 1 && finding <= set->size()) {
        const RuleSet::Rule &rule = set->rule(finding - 1);
        detection.evidence = RuleMatch{rule.name, rule.rulesFile, rule.description};
    }
    return detection;
}

ProblemDetail RuleDetector::words(const Detection &detection) const
{
    const auto &match = std::get<RuleMatch>(detection.evidence);
    ProblemDetail problem;
    problem.fileName = detection.found.name;
    problem.problemName = match.rule.isEmpty() ? QStringLiteral("Unknown") : match.rule;
    problem.problemType = rule_texts::problemType();
    problem.severity = rule_texts::severity();
    problem.description = rule_texts::description(match);
    return problem;
}

InstanceRule RuleDetector::instanceRule(const Detection &detection) const
{
    const auto &match = std::get<RuleMatch>(detection.evidence);
    const std::shared_ptr<const RuleSet> set = rules();
    // Looked up by name and file, since places can shift when the rules are loaded again. The
    // lambda holds this same set, so the place stays right for it after a later refresh().
    const std::optional<std::size_t> place = set->placeOf(match.rule, match.rulesFile);
    return ContentInstances{kFileBytesLimit,
                            [set, place](int folderFd, const char *name, const SeenFile &seen,
                                         const std::atomic<bool> &cancel) -> std::optional<bool> {
                                // The rule is gone from the rules as they stand: nothing is its.
                                if (!place)
                                    return false;
                                QByteArray &content = threadContent();
                                const ContentHasher::Result read =
                                    ContentHasher::hash(folderFd, name, HashNeeds{}, &seen, &cancel,
                                                        HashRules{.keptContent = &content});
                                if (!read.hashed())
                                    return std::nullopt;
                                // Trying the one rule keeps an earlier one from hiding it: if
                                // places 0 and 4 both match, a plain match() gives 1, but with
                                // place 4 it gives 5.
                                const std::optional<quint32> finding = set->match(content, place);
                                if (!finding)
                                    return std::nullopt;
                                return *finding != 0;
                            },
                            true};
}

} // namespace brindle
