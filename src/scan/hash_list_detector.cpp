#include "scan/hash_list_detector.h"

#include "scan/content_detection.h"
#include "signatures/content_check.h"

namespace brindle {

namespace {

// A signature's place in the index, as a finding below the detectors' limit:
// the index keeps an MD5 place's mark in its top bit and a SHA-1 place's in
// the next, the finding just under the limit. Each table holds far fewer
// signatures than those bits leave room for (the index's memory budget sees
// to it).
constexpr SignatureId kIndexMd5Mark = SignatureId(1) << 31;
constexpr SignatureId kIndexSha1Mark = SignatureId(1) << 30;
constexpr quint32 kFindingMd5Mark = Detector::kFindingLimit >> 1;
constexpr quint32 kFindingSha1Mark = Detector::kFindingLimit >> 2;

quint32 findingOf(SignatureId place)
{
    if (place & kIndexMd5Mark)
        return (place & ~kIndexMd5Mark) | kFindingMd5Mark;
    if (place & kIndexSha1Mark)
        return (place & ~kIndexSha1Mark) | kFindingSha1Mark;
    return place;
}

SignatureId placeOf(quint32 finding)
{
    if (finding & kFindingMd5Mark)
        return (finding & ~kFindingMd5Mark) | kIndexMd5Mark;
    if (finding & kFindingSha1Mark)
        return (finding & ~kFindingSha1Mark) | kIndexSha1Mark;
    return finding;
}

bool digestMatches(const ContentSignature &signature, const FileDigests &digests)
{
    const QByteArrayView digest = digests.of(signature.kind);
    return !digest.isEmpty() && digest == QByteArrayView(signature.digest);
}

} // namespace

HashListDetector::HashListDetector(QString signatureFolder)
    : m_cache(std::in_place, std::move(signatureFolder)), m_index(m_cache->index())
{
}

HashListDetector::HashListDetector(std::shared_ptr<const SignatureIndex> index)
    : m_index(index ? std::move(index) : std::make_shared<const SignatureIndex>())
{
}

std::optional<QStringList> HashListDetector::refresh()
{
    if (!m_cache)
        return std::nullopt;
    std::optional<SignatureLoad> load = m_cache->refresh();
    m_index = m_cache->index();
    if (!load)
        return std::nullopt;
    return load->statusLines();
}

std::optional<quint32> HashListDetector::inspect(int folderFd, const char *name,
                                                 const SeenFile &seen, const FileRead &read) const
{
    return judge(seen, read, name, [&] {
        return ContentCheck(*m_index).check(folderFd, name, seen, &read.stop,
                                            HashRules{.passOverMostlyHoles = true});
    });
}

std::optional<quint32> HashListDetector::inspectOpenFile(int fd, const SeenFile &seen,
                                                         const FileRead &read) const
{
    // The caller names the open file by its whole path, as the folder's.
    return judge(seen, read, "", [&] {
        return ContentCheck(*m_index).checkOpenFile(fd, seen, &read.stop,
                                                    HashRules{.passOverMostlyHoles = true});
    });
}

std::optional<quint32>
HashListDetector::judge(const SeenFile &seen, const FileRead &read, const char *name,
                        const std::function<ContentCheck::Result()> &check) const
{
    ContentTally *tally = read.tally;
    if (seen.size > ContentTally::kFileBytesLimit) {
        if (tally)
            tally->countPassedOver();
        return 0; // not read while it stays this size
    }
    // Past the scan's budget a file is left for the next scan to read.
    if (tally && !tally->takeBudget(seen.size)) {
        tally->countPassedOver();
        return std::nullopt;
    }
    const ContentCheck::Result result = check();
    switch (result.outcome.value_or(ContentHasher::Outcome::Hashed)) {
    case ContentHasher::Outcome::Hashed:
        return findingOf(result.matchId);
    case ContentHasher::Outcome::MostlyHoles:
        if (tally) {
            tally->giveBack(seen.size);
            tally->countPassedOver();
        }
        return 0;
    case ContentHasher::Outcome::Changed:
        if (tally)
            tally->countNotChecked(read.folderPath.toByteArray() + name);
        return std::nullopt;
    default:
        // Gone, replaced or unreadable: told nothing of now, and read again
        // the next time.
        if (tally)
            tally->giveBack(seen.size);
        return std::nullopt;
    }
}

Detection HashListDetector::detectionOf(const FoundName &found, quint32 finding, quint64 size) const
{
    return Detection{found, {}, ContentMatch{m_index->signature(placeOf(finding), size)}, {}};
}

ProblemDetail HashListDetector::words(const Detection &detection) const
{
    return contentDetection(detection.found, *detection.contentSignature()).problem;
}

InstanceRule HashListDetector::instanceRule(const Detection &detection) const
{
    return instancesOf(*detection.contentSignature());
}

ContentInstances HashListDetector::instancesOf(const ContentSignature &signature)
{
    HashNeeds needs;
    needs.add(signature.kind);
    return ContentInstances{
        signature.size,
        [signature, needs](int folderFd, const char *name, const SeenFile &seen,
                           const std::atomic<bool> &cancel) -> std::optional<bool> {
            const ContentHasher::Result hashed =
                ContentHasher::hash(folderFd, name, needs, &seen, &cancel);
            if (!hashed.hashed())
                return std::nullopt;
            return digestMatches(signature, hashed.digests);
        }};
}

} // namespace brindle
