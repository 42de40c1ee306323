#pragma once

#include "archive/archive_bounds.h"
#include "archive/archive_walk.h"
#include "scan/definition_index.h"
#include "scan/detector.h"

#include <QHash>
#include <QMutex>

#include <functional>

#include <memory>
#include <vector>

namespace brindle {

// Detection inside archives: a regular file whose first bytes tell an archive
// (or one compressed file) is walked with libarchive within the archive
// bounds, nested archives too; each member's content goes to every detector
// that judges content (the hash lists, the rules), each member's bare name to
// the known names. The first member found makes the archive file a detection
// (ArchiveMemberMatch); the removal takes the archive file. Reaching a bound
// is a line in the scan's tally, no detection.
//
// It reads only while some detector judges content: with no lists and no
// rules, a scan reads nothing beyond names.
class ArchiveDetector final : public Detector {
public:
    // `nameDetector` words the members found by their names.
    explicit ArchiveDetector(std::shared_ptr<const Detector> nameDetector,
                             ArchiveBounds bounds = {});

    // One of the same bounds and words, with no data yet (for a walk of its
    // own, while another may still read with this one).
    std::shared_ptr<ArchiveDetector> fresh() const
    {
        return std::make_shared<ArchiveDetector>(m_nameDetector, m_bounds);
    }

    // Between walks: the detectors that judge the members' content, and the
    // known names.
    void judgeWith(std::vector<std::shared_ptr<const Detector>> judges,
                   std::shared_ptr<const DefinitionIndex> names);

    quint64 serial() const override { return m_serial; }
    bool readsFiles() const override { return !m_judges.empty(); }
    bool wantsSize(quint64 size) const override;
    // Its findings number the members this run found.
    bool findingsOutliveTheRun() const override { return false; }
    std::optional<quint32> inspect(int folderFd, const char *name, const SeenFile &seen,
                                   const FileRead &read) const override;
    // The file the caller holds open, read through that descriptor (from its
    // start; the descriptor's offset is left where the walk ends).
    std::optional<quint32> inspectOpenFile(int fd, const SeenFile &seen,
                                           const FileRead &read) const override;
    // Beside a detector that reads a file whole anyway (the rules), the look
    // inside takes those bytes instead of opening the file again.
    std::optional<SharedReadNeeds> sharedReadNeeds(quint64 size) const override;
    std::optional<quint32> judgeSharedRead(const ContentHasher::Result &read, QByteArrayView bytes,
                                           const char *name, const FileRead &file) const override;
    Detection detectionOf(const FoundName &found, quint32 finding, quint64 size) const override;
    ProblemDetail words(const Detection &detection) const override;
    InstanceRule instanceRule(const Detection &detection) const override;

    // A member found: its path inside the archive, who found it (kByName: the
    // known names; else the judge's place) and the judge's own finding.
    struct MemberFind {
        static constexpr int kByName = -1;
        QByteArray memberPath;
        int judge = kByName;
        quint32 finding = 0;
        quint64 memberSize = 0;
        friend bool operator==(const MemberFind &, const MemberFind &) = default;
    };
    // What a look into the file `name` gave: whether it could tell (false:
    // it could not be read, or is no longer the file seen) and the first
    // member found. Counts the archive's shortfall into the tally.
    struct MemberSearch {
        bool told = false;
        std::optional<MemberFind> find;
    };
    MemberSearch findMember(int folderFd, const char *name, const SeenFile &seen,
                            const FileRead &read) const;
    // The look into one archive of `size` bytes, as `walkOne` walks it.
    using WalkOne = std::function<ArchiveWalkEnd(ArchiveWalk &, const ArchiveWalk::Visitor &)>;
    MemberSearch searchArchive(const char *name, quint64 size, const FileRead &read,
                               const WalkOne &walkOne) const;

    // At most this many member finds are told apart under one serial; past
    // it a find is not told now, and the archive is read again the next time.
    static constexpr qsizetype kFindsKept = qsizetype(1) << 16;

private:
    MemberSearch searchOpenFile(int fd, const char *name, const SeenFile &seen,
                                const FileRead &read) const;
    std::optional<MemberFind> judge(const struct ArchiveMember &member, const FileRead &read) const;
    std::optional<quint32> keep(const MemberFind &find) const;
    Detection innerDetectionOf(const MemberFind &find) const;

    std::shared_ptr<const Detector> m_nameDetector;
    const ArchiveBounds m_bounds;
    std::vector<std::shared_ptr<const Detector>> m_judges;
    std::shared_ptr<const DefinitionIndex> m_names;
    quint64 m_serial = 0;
    mutable QMutex m_findsLock;
    mutable QList<MemberFind> m_finds;
    mutable QHash<QByteArray, quint32> m_findIds;
};

} // namespace brindle
