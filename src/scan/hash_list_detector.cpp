/*
 * Matches files by size and digest against a signature index and reports each match as a number
 * that detectionOf() later turns back into its signature. The inspecting methods differ in where
 * the bytes come from (a walked file, an open descriptor, a read shared with others, a buffer),
 * but each ends in findingOf(), where 0 means nothing found and an empty optional means no answer
 * could be had. refresh() replaces the index they all read, so it has to run before a walk starts
 * using the detector.
 */
#include "scan/hash_list_detector.h"

#include "scan/content_detection.h"
#include "scan/walked_content_read.h"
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

// Moves the mark and keeps the rest: place 0x80000005 becomes 5 with kFindingMd5Mark set. A place
// of 0 has neither mark and stays 0, so "no match" survives the conversion.
quint32 findingOf(SignatureId place)
{
    if (place & kIndexMd5Mark)
        return (place & ~kIndexMd5Mark) | kFindingMd5Mark;
    if (place & kIndexSha1Mark)
        return (place & ~kIndexSha1Mark) | kFindingSha1Mark;
    return place;
}

// Undoes findingOf(). This holds only while a place without its mark stays below kFindingSha1Mark;
// a larger one would be taken for a marked finding.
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
    // An empty digest matches nothing, not even a signature whose own digest is empty.
    return !digest.isEmpty() && digest == QByteArrayView(signature.digest);
}

} // namespace

// m_index is initialized from m_cache, so m_cache must stay declared before it in the class.
HashListDetector::HashListDetector(QString signatureFolder)
    : m_cache(std::in_place, std::move(signatureFolder)), m_index(m_cache->index())
{
}

// A null index becomes an empty one, so the other methods can use m_index unchecked. Without a
// cache, refresh() leaves this index in place.
HashListDetector::HashListDetector(std::shared_ptr<const SignatureIndex> index)
    : m_index(index ? std::move(index) : std::make_shared<const SignatureIndex>())
{
}

std::optional<QStringList> HashListDetector::refresh()
{
    if (!m_cache)
        return std::nullopt;
    std::optional<SignatureLoad> load = m_cache->refresh();
    // Taken over even when nothing was loaded, so that m_index follows whatever the cache holds
    // now.
    m_index = m_cache->index();
    if (!load)
        return std::nullopt;
    return load->statusLines();
}

std::optional<quint32> HashListDetector::inspect(int folderFd, const char *name,
                                                 const SeenFile &seen, const FileRead &read) const
{
    // The size alone rules out most work: if no signature is for it, the file is answered with 0
    // without being read.
    const HashNeeds needs = m_index->needsFor(seen.size);
    if (!needs.any())
        return 0;
    const WalkedContentRead content =
        WalkedContentRead::read(folderFd, name, seen, read, needs, ContentTally::kFileBytesLimit);
    if (!content.hashed.hashed())
        return content.verdict;
    return findingOf(m_index->matchId(content.hashed.size, content.hashed.digests));
}

std::optional<quint32> HashListDetector::inspectOpenFile(int fd, const SeenFile &seen,
                                                         const FileRead &read) const
{
    const HashNeeds needs = m_index->needsFor(seen.size);
    if (!needs.any() || seen.size > ContentTally::kFileBytesLimit)
        return 0;
    const ContentHasher::Result hashed = ContentHasher::hashOpenFile(
        fd, needs, &seen, &read.stop, HashRules{.passOverMostlyHoles = true});
    // Passed over by rule, which is a settled 0, unlike the failed read below.
    if (hashed.outcome == ContentHasher::Outcome::MostlyHoles)
        return 0;
    if (!hashed.hashed())
        return std::nullopt; // changed or unreadable: judged again at the next open
    return findingOf(m_index->matchId(hashed.size, hashed.digests));
}

std::optional<quint32> HashListDetector::judgeSharedRead(const ContentHasher::Result &read,
                                                         QByteArrayView bytes, const char *name,
                                                         const FileRead &file) const
{
    Q_UNUSED(name);
    Q_UNUSED(file);
    Q_UNUSED(bytes);
    // Size and digests are all a match takes, so the name and the bytes go unused.
    return findingOf(m_index->matchId(read.size, read.digests));
}

std::optional<quint32> HashListDetector::inspectContent(QByteArrayView content,
                                                        const FileRead &read) const
{
    Q_UNUSED(read);
    return findingOf(ContentCheck(*m_index).checkBytes(content));
}

Detection HashListDetector::detectionOf(const FoundName &found, quint32 finding, quint64 size) const
{
    // The finding is a place in the index that produced it, so it must be resolved before
    // refresh() swaps that index for another.
    return Detection{found, {}, ContentMatch{m_index->signature(placeOf(finding), size)}, {}};
}

ProblemDetail HashListDetector::words(const Detection &detection) const
{
    // Relies on the detection carrying a content signature, as those made by detectionOf() do;
    // instanceRule() relies on it too.
    return contentDetection(detection.found, *detection.contentSignature()).problem;
}

InstanceRule HashListDetector::instanceRule(const Detection &detection) const
{
    return instancesOf(*detection.contentSignature());
}

ContentInstances HashListDetector::instancesOf(const ContentSignature &signature)
{
    // Only the signature's own kind of hash is computed for each candidate.
    HashNeeds needs;
    needs.add(signature.kind);
    // The check holds its own copies of the signature and the needs, so it can outlive both the
    // detection and this detector.
    return ContentInstances{
        signature.size,
        [signature, needs](int folderFd, const char *name, const SeenFile &seen,
                           const std::atomic<bool> &cancel) -> std::optional<bool> {
            const ContentHasher::Result hashed =
                ContentHasher::hash(folderFd, name, needs, &seen, &cancel);
            // A file that could not be hashed is left undecided instead of being reported as a
            // different one.
            if (!hashed.hashed())
                return std::nullopt;
            return digestMatches(signature, hashed.digests);
        }};
}

} // namespace brindle
