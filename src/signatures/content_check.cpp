#include "signatures/content_check.h"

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

ContentCheck::Result ContentCheck::checkOpenFile(int fd, const SeenFile &seen,
                                                 const std::atomic<bool> *stop,
                                                 HashRules rules) const
{
    Result result;
    const HashNeeds needs = m_index.needsFor(seen.size);
    if (!needs.any())
        return result;
    const ContentHasher::Result hashed = ContentHasher::hashOpenFile(fd, needs, &seen, stop, rules);
    result.outcome = hashed.outcome;
    if (hashed.hashed())
        result.matchId = m_index.matchId(hashed.size, hashed.digests);
    return result;
}

} // namespace brindle
