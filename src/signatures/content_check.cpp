#include "signatures/content_check.h"

#include <openssl/evp.h>

namespace brindle {

ContentCheck::Result ContentCheck::check(int folderFd, const char *name, const SeenFile &seen,
                                         const std::atomic<bool> *stop, HashRules rules) const
{
    Result result;
    const HashNeeds needs = m_index.needsFor(seen.size);
    if (!needs.any())
        return result;
    const ContentHasher::Result hashed =
        ContentHasher::hash(folderFd, name, needs, &seen, stop, rules);
    result.outcome = hashed.outcome;
    if (hashed.hashed())
        result.matchId = m_index.matchId(hashed.size, hashed.digests);
    return result;
}

namespace {

bool digestInto(const char *algorithm, QByteArrayView content, std::uint8_t *digest)
{
    EVP_MD *md = EVP_MD_fetch(nullptr, algorithm, nullptr);
    const bool done = md && EVP_Digest(content.data(), std::size_t(content.size()), digest, nullptr,
                                       md, nullptr) == 1;
    EVP_MD_free(md);
    return done;
}

} // namespace

SignatureId ContentCheck::checkBytes(QByteArrayView content) const
{
    const quint64 size = quint64(content.size());
    const HashNeeds needs = m_index.needsFor(size);
    if (!needs.any())
        return 0;
    FileDigests digests;
    digests.hasSha256 = needs.sha256 && digestInto("SHA2-256", content, digests.sha256.data());
    digests.hasMd5 = needs.md5 && digestInto("MD5", content, digests.md5.data());
    digests.hasSha1 = needs.sha1 && digestInto("SHA1", content, digests.sha1.data());
    return m_index.matchId(size, digests);
}

} // namespace brindle
