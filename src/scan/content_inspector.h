#pragma once

#include "platform/directory_walker.h"
#include "scan/content_tally.h"
#include "scan/exclusion_filter.h"
#include "signatures/content_check.h"

#include <atomic>

namespace brindle {

// A scan's look into the content of the files it walks: a file whose size
// some signature is for is hashed, on the thread that lists its folder, and
// its finding is the place of the signature it matched in the index (0: none).
// A file the exclusion list excludes is not read, nor one the content limits
// leave out (see ContentTally). Its key names the index and the exclusions it
// was made with. What it could not check it counts into the tally, if given.
class ContentInspector final : public FileInspector {
public:
    ContentInspector(const SignatureIndex &index, const ExclusionFilter &exclusions,
                     const std::atomic<bool> &stopRequested, quint64 key,
                     ContentTally *tally = nullptr)
        : m_check(index), m_exclusions(exclusions), m_stopRequested(stopRequested), m_key(key),
          m_tally(tally)
    {
    }

    quint64 key() const override { return m_key; }
    bool wantsSize(quint64 size) const override { return m_check.wantsSize(size); }
    std::optional<quint32> inspect(int folderFd, QByteArrayView folderPath, const char *name,
                                   quint64 device, const FileStatus &status) const override;

private:
    ContentCheck m_check;
    const ExclusionFilter &m_exclusions;
    const std::atomic<bool> &m_stopRequested;
    quint64 m_key;
    ContentTally *m_tally;
};

} // namespace brindle
