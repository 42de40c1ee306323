#pragma once

#include "signatures/content_hasher.h"
#include "signatures/signature_index.h"

#include <optional>

namespace brindle {

// The content check of one walked file: hashed only when some signature is
// for its size, with the hashes the lists want for that size, and matched.
// Safe from several threads at once over one index.
class ContentCheck {
public:
    struct Result {
        // How reading it went; none when no signature is for its size, and
        // it was not even opened.
        std::optional<ContentHasher::Outcome> outcome;
        // The place in the index of the signature its hashes matched (0:
        // none); the index gives the signature itself, for a file that is
        // reported.
        SignatureId matchId = 0;
    };

    explicit ContentCheck(const SignatureIndex &index) : m_index(index) {}

    // Whether a file of this size is read at all: the one look-up a file
    // whose size no signature has costs.
    bool wantsSize(quint64 size) const { return m_index.needsFor(size).any(); }

    // The file `name` of the open folder `folderFd` (or a path with
    // AT_FDCWD), as the walk saw it.
    Result check(int folderFd, const char *name, const SeenFile &seen,
                 const std::atomic<bool> *stop = nullptr, HashRules rules = {}) const;
    // The same for a file the caller holds open for reading.
    Result checkOpenFile(int fd, const SeenFile &seen, const std::atomic<bool> *stop = nullptr,
                         HashRules rules = {}) const;

private:
    const SignatureIndex &m_index;
};

} // namespace brindle
