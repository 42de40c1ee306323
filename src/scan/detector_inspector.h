#pragma once

#include "platform/directory_walker.h"
#include "scan/detector.h"
#include "scan/exclusion_filter.h"
#include "scan/verdict_cache.h"
#include "scan/walked_content_read.h"

#include <atomic>
#include <memory>
#include <vector>

namespace brindle {

// The detectors of a scan that read files, as the one inspector of its walk:
// a file is read by each detector that wants its size, in the list's order,
// until one finds something; a file the exclusion list excludes is not read.
// What the detectors could not read they count into the scan's tally, if given.
// A finding names the detector (its place in the list) and the detector's own
// finding, so that a walk's memory can keep it beside the file.
class DetectorInspector final : public FileInspector {
public:
    static constexpr std::size_t kMaxDetectors = std::size_t(1) << 5;

    DetectorInspector(std::vector<const Detector *> detectors, const ExclusionFilter &exclusions,
                      const std::atomic<bool> &stopRequested, quint64 key,
                      ContentTally *tally = nullptr);

    // Verdicts kept from earlier scans: a file whose status they hold is not
    // read again, and what is read is kept there (see VerdictCache).
    void useVerdicts(VerdictCache *verdicts, qint64 settledBeforeNs)
    {
        m_verdicts = verdicts;
        m_settledBeforeNs = settledBeforeNs;
    }

    quint64 key() const override { return m_key; }
    bool wantsSize(quint64 size) const override;
    std::optional<quint32> inspect(int folderFd, QByteArrayView folderPath, const char *name,
                                   quint64 device, const FileStatus &status) const override;

    // A walk's finding as the detector's place in the list and its own finding.
    struct Split {
        std::size_t detector = 0;
        quint32 finding = 0;
    };
    static Split split(quint32 finding);

private:
    // One read of a file for every detector that judges it from a shared
    // read: the hashes they all need, and its bytes if one wants them.
    struct SharedRead {
        quint32 readers = 0; // a bit for each place in the list
        HashNeeds needs;
        bool wantsBytes = false;
        bool done = false;
        WalkedContentRead content;
        QByteArray bytes;
    };
    // Whether the verdicts kept between scans may hold this finding.
    bool mayOutliveTheRun(quint32 finding) const;
    std::optional<SharedRead> sharedReadOf(const SeenFile &seen) const;
    std::optional<quint32> judgeShared(const Detector &detector, SharedRead &shared, int folderFd,
                                       const char *name, const SeenFile &seen,
                                       const FileRead &read) const;

    std::vector<const Detector *> m_detectors;
    const ExclusionFilter &m_exclusions;
    const std::atomic<bool> &m_stopRequested;
    std::optional<quint32> inspectUncached(int folderFd, const FileRead &read, const char *name,
                                           quint64 device, const FileStatus &status) const;

    quint64 m_key;
    ContentTally *m_tally;
    VerdictCache *m_verdicts = nullptr;
    qint64 m_settledBeforeNs = 0;
};

} // namespace brindle
