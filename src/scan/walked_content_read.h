#pragma once

#include "scan/detector.h"
#include "signatures/content_hasher.h"

#include <optional>

namespace brindle {

// One detector's read of a walked file, with the scan's content limits and
// tally: a file over `bytesLimit` or mostly holes is passed over, one past
// the scan's budget is left for the next scan, one that kept changing is
// counted as not checked. What a detector then judges is `hashed` (its
// digests, and its bytes when `keptContent` was asked for); `verdict` is
// what the detector says of a file it did not get to judge.
struct WalkedContentRead {
    ContentHasher::Result hashed;
    std::optional<quint32> verdict; // when !hashed.hashed(): 0, or none to read it again

    static WalkedContentRead read(int folderFd, const char *name, const SeenFile &seen,
                                  const FileRead &read, HashNeeds needs, quint64 bytesLimit,
                                  QByteArray *keptContent = nullptr);
};

} // namespace brindle
