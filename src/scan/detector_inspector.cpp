/*
 * Runs a list of detectors over one walked file and packs the first finding into a single number.
 * inspect() tries the kept verdicts and then the exclusions before inspectUncached() asks the
 * detectors in list order. When two or more of them can judge from a common read, sharedReadOf()
 * merges their needs and judgeShared() does that read once, on first use. The read's state is
 * local to one call, so listing threads calling at once do not share it. The detectors, the
 * exclusions and the stop flag are held by pointer or reference and must outlive the inspector.
 */
#include "scan/detector_inspector.h"

#include "scan/walked_content_read.h"

#include <QFile>

#include <bit>

namespace brindle {

namespace {

// 27 bits for the finding leave 5 for the place: the highest place, 31, shifted by 27 gives
// 0xf8000000, which still fits in 32 bits.
constexpr int kFindingBits = std::countr_zero(Detector::kFindingLimit);
// The detector's place takes the bits above its finding.
static_assert(((DetectorInspector::kMaxDetectors - 1) << kFindingBits) <= 0xffffffffu);

} // namespace

DetectorInspector::DetectorInspector(std::vector<const Detector *> detectors,
                                     const ExclusionFilter &exclusions,
                                     const std::atomic<bool> &stopRequested, quint64 key,
                                     ContentTally *tally)
    : m_detectors(std::move(detectors)), m_exclusions(exclusions), m_stopRequested(stopRequested),
      m_key(key), m_tally(tally)
{
    Q_ASSERT(m_detectors.size() <= kMaxDetectors);
}

bool DetectorInspector::wantsSize(quint64 size) const
{
    for (const Detector *detector : m_detectors) {
        if (detector->wantsSize(size))
            return true;
    }
    return false;
}

std::optional<quint32> DetectorInspector::inspect(int folderFd, QByteArrayView folderPath,
                                                  const char *name, quint64 device,
                                                  const FileStatus &status) const
{
    // A kept verdict of nothing needs no look at the exclusions (whose texts
    // are matched against the whole path, the dearer of the two); a kept
    // finding does, as the exclusions may have changed since.
    const std::optional<quint32> kept =
        m_verdicts ? m_verdicts->find(device, status) : std::nullopt;
    // An empty optional does not equal 0, so a file without a kept verdict goes on to the checks
    // below.
    if (kept == 0u)
        return kept;
    if (!m_exclusions.isEmpty()) {
        // The two are joined without a separator, so folderPath has to end in a slash.
        const QByteArray path = folderPath.toByteArray() + name;
        // This 0 does not go through remember(): it comes from the exclusion list and says nothing
        // about the content.
        if (m_exclusions.excludes(QFile::decodeName(path)))
            return 0; // never reported, so not worth reading
    }
    if (kept)
        return kept;
    const FileRead read{m_stopRequested, folderPath, m_tally};
    const std::optional<quint32> finding = inspectUncached(folderFd, read, name, device, status);
    // A file the limits passed over is counted as such at every scan.
    if (m_verdicts && finding && !read.passedOver && mayOutliveTheRun(*finding))
        m_verdicts->remember(device, status, *finding, m_settledBeforeNs);
    return finding;
}

std::optional<quint32> DetectorInspector::inspectUncached(int folderFd, const FileRead &read,
                                                          const char *name, quint64 device,
                                                          const FileStatus &status) const
{
    const SeenFile seen{device, status.inode, status.size};
    std::optional<SharedRead> shared = sharedReadOf(seen);
    bool toldAll = true;
    for (std::size_t place = 0; place < m_detectors.size(); ++place) {
        const Detector &detector = *m_detectors[place];
        if (!detector.wantsSize(status.size))
            continue;
        std::optional<quint32> finding;
        if (shared && (shared->readers & (quint32(1) << place)))
            finding = judgeShared(detector, *shared, folderFd, name, seen, read);
        else
            finding = detector.inspect(folderFd, name, seen, read);
        // A detector that could not tell does not end the search: a later one may still find
        // something, and that finding then counts.
        if (!finding) {
            toldAll = false;
            continue;
        }
        if (*finding != 0) {
            Q_ASSERT(*finding < Detector::kFindingLimit);
            // Place 2 with finding 5 gives 2 * 134217728 + 5 = 268435461, which split() takes
            // apart again.
            return quint32(place << kFindingBits) | *finding;
        }
    }
    // What could not tell is asked again the next time.
    return toldAll ? std::optional<quint32>(0) : std::nullopt;
}

std::optional<DetectorInspector::SharedRead>
DetectorInspector::sharedReadOf(const SeenFile &seen) const
{
    SharedRead shared;
    for (std::size_t place = 0; place < m_detectors.size(); ++place) {
        const Detector &detector = *m_detectors[place];
        if (!detector.wantsSize(seen.size))
            continue;
        const std::optional<Detector::SharedReadNeeds> needs = detector.sharedReadNeeds(seen.size);
        if (!needs)
            continue;
        // The place stays below kMaxDetectors, 32, so each detector has a bit of its own in the
        // mask.
        shared.readers |= quint32(1) << place;
        shared.needs.sha256 |= needs->hashes.sha256;
        shared.needs.md5 |= needs->hashes.md5;
        shared.needs.sha1 |= needs->hashes.sha1;
        shared.wantsBytes |= needs->bytes;
    }
    // One reader alone reads as it always does.
    if (std::popcount(shared.readers) < 2)
        return std::nullopt;
    return shared;
}

std::optional<quint32> DetectorInspector::judgeShared(const Detector &detector, SharedRead &shared,
                                                      int folderFd, const char *name,
                                                      const SeenFile &seen,
                                                      const FileRead &read) const
{
    // The read is put off until the first reader's turn, so a finding by an earlier detector that
    // reads for itself saves it.
    if (!shared.done) {
        shared.content = WalkedContentRead::read(folderFd, name, seen, read, shared.needs,
                                                 ContentTally::kFileBytesLimit,
                                                 shared.wantsBytes ? &shared.bytes : nullptr);
        // Set even when the read gave no hashes, so that later readers get the same verdict
        // without reading the file again.
        shared.done = true;
    }
    if (!shared.content.hashed.hashed())
        return shared.content.verdict;
    return detector.judgeSharedRead(shared.content.hashed, shared.bytes, name, read);
}

bool DetectorInspector::mayOutliveTheRun(quint32 finding) const
{
    // 0 names no detector: split() would give place 0 for it, and the first detector would be
    // asked about a finding it never made.
    if (finding == 0)
        return true;
    const std::size_t place = split(finding).detector;
    return place < m_detectors.size() && m_detectors[place]->findingsOutliveTheRun();
}

DetectorInspector::Split DetectorInspector::split(quint32 finding)
{
    return Split{std::size_t(finding >> kFindingBits), finding & (Detector::kFindingLimit - 1)};
}

} // namespace brindle
