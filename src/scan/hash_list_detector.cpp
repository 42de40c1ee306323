#include "scan/hash_list_detector.h"

#include "scan/content_detection.h"
#include "signatures/content_check.h"

#include <cstring>

namespace brindle {

namespace {

// A signature's place in the index, as a finding below the detectors' limit:
// the index keeps an MD5 place's mark in its top bit, the finding just under
// the limit. Each table holds far fewer signatures than that bit leaves room
// for (the index's memory budget sees to it).
constexpr SignatureId kIndexMd5Mark = SignatureId(1) << 31;
constexpr quint32 kFindingMd5Mark = Detector::kFindingLimit >> 1;

quint32 findingOf(SignatureId place)
{
    if ((place & kIndexMd5Mark) == 0)
        return place;
    return (place & ~kIndexMd5Mark) | kFindingMd5Mark;
}

SignatureId placeOf(quint32 finding)
{
    if ((finding & kFindingMd5Mark) == 0)
        return finding;
    return (finding & ~kFindingMd5Mark) | kIndexMd5Mark;
}

bool digestMatches(const ContentSignature &signature, const FileDigests &digests)
{
    const bool sha256 = signature.kind == HashKind::Sha256;
    const std::uint8_t *digest = sha256 ? digests.sha256.data() : digests.md5.data();
    const qsizetype length =
        sha256 ? qsizetype(digests.sha256.size()) : qsizetype(digests.md5.size());
    return (sha256 ? digests.hasSha256 : digests.hasMd5) && signature.digest.size() == length &&
           std::memcmp(signature.digest.constData(), digest, std::size_t(length)) == 0;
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
                                                 const SeenFile &seen,
                                                 const std::atomic<bool> &stop) const
{
    const ContentCheck::Result result = ContentCheck(*m_index).check(folderFd, name, seen, &stop);
    // A file that changed or went while it was read, or that cannot be read,
    // is told nothing of now and read again the next time.
    if (result.outcome != ContentHasher::Outcome::Hashed)
        return std::nullopt;
    return findingOf(result.matchId);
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
    const HashNeeds needs{signature.kind == HashKind::Sha256, signature.kind == HashKind::Md5};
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
