#pragma once

#include "scan/content_tally.h"
#include "scan/detection.h"
#include "signatures/content_hasher.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace brindle {

// How the removal recognises the instances of one detection on the drives
// it walks, one alternative per way of looking: every entry named like it
// (letter case aside), or every regular file of a size (with orSmaller: of
// at most that size) that a check of the open file accepts (the check runs
// on the walk's listing threads; none: it could not tell, and the file is
// passed over).
struct NameInstances {
    QByteArray rawName;
};
struct ContentInstances {
    using Check = std::function<std::optional<bool>(
        int folderFd, const char *name, const SeenFile &seen, const std::atomic<bool> &cancel)>;
    quint64 size = 0;
    Check matches;
    bool orSmaller = false;
};
using InstanceRule = std::variant<NameInstances, ContentInstances>;

// What a detector reading a walked file is given beside the file: the walk's
// stop flag, the path of the file's folder (for the lines that name a file)
// and the scan's content tally (none outside a scan), into which it counts
// what it could not read and takes the bytes it reads from the scan's budget.
struct FileRead {
    const std::atomic<bool> &stop;
    QByteArrayView folderPath;
    ContentTally *tally = nullptr;
    // Set by a detector that left the file unread by the content limits (and
    // counted it so): its verdict of 0 is no verdict of the content, and is
    // not kept beyond this scan's walk.
    mutable bool passedOver = false;
};

// One kind of detection: its data, how it looks at a walked file, the words a
// report row shows and how the removal finds its detections again. The scans
// and the removal hold a list of detectors; a new kind is one more class.
//
// A detector that reads files is asked on the walk's listing threads, several
// at once, so what it reads there must not change during a walk: refresh()
// runs between walks only.
class Detector {
public:
    // A detector's own findings stay below this, so that a walk's findings
    // can say which detector made them.
    static constexpr quint32 kFindingLimit = quint32(1) << 27;

    virtual ~Detector() = default;

    // Brings its data up to date before a walk, on the walk's thread: the
    // lines a fresh load has to tell (nothing when its data stands as it was
    // loaded, or it has nothing to say).
    virtual std::optional<QStringList> refresh() { return std::nullopt; }
    // Changes whenever its data does: what was made of the files with other
    // data (the agent's memory of findings and looks) is not used again.
    virtual quint64 serial() const = 0;

    // Whether it reads any walked file at all now: a walk whose detectors
    // read none looks at no file's size.
    virtual bool readsFiles() const = 0;
    // Reading walked files, on the listing threads: whether a regular file of
    // this size is read at all (asked of every file, so it must be cheap),
    // and what reading the file `name` of the open folder gave: a finding of
    // its own, below kFindingLimit (0: nothing; none: it could not tell, and
    // the file is read again the next time).
    virtual bool wantsSize(quint64 size) const
    {
        Q_UNUSED(size);
        return false;
    }
    virtual std::optional<quint32> inspect(int folderFd, const char *name, const SeenFile &seen,
                                           const FileRead &read) const
    {
        Q_UNUSED(folderFd);
        Q_UNUSED(name);
        Q_UNUSED(seen);
        Q_UNUSED(read);
        return 0;
    }
    // Reading a walked file together with the other detectors that want it:
    // what it judges of a file of this size from one read they share (its
    // hashes, and the bytes themselves), and its finding from that read, as
    // inspect() gives (given the file's name and what a reader of a walked
    // file is given). None: it reads the file itself, with inspect().
    struct SharedReadNeeds {
        HashNeeds hashes;
        bool bytes = false;
    };
    virtual std::optional<SharedReadNeeds> sharedReadNeeds(quint64 size) const
    {
        Q_UNUSED(size);
        return std::nullopt;
    }
    virtual std::optional<quint32> judgeSharedRead(const ContentHasher::Result &read,
                                                   QByteArrayView bytes, const char *name,
                                                   const FileRead &file) const
    {
        Q_UNUSED(read);
        Q_UNUSED(bytes);
        Q_UNUSED(name);
        Q_UNUSED(file);
        return 0;
    }
    // Judging a file the caller holds open (the descriptor that comes with an
    // open the kernel holds until it is answered), on the caller's thread: a
    // finding as inspect() gives. By default inspect() is given the
    // descriptor's entry in /proc/self/fd; a detector that opens a name
    // without following links reads the descriptor itself instead.
    virtual std::optional<quint32> inspectOpenFile(int fd, const SeenFile &seen,
                                                   const FileRead &read) const;
    // Judging bytes that are no walked file of their own (a member of an
    // archive, read into memory), on the thread that read them: a finding of
    // its own as inspect() gives. A detector that judges no such bytes says
    // so, and is given none.
    virtual bool judgesContent() const { return false; }
    virtual std::optional<quint32> inspectContent(QByteArrayView content,
                                                  const FileRead &read) const
    {
        Q_UNUSED(content);
        Q_UNUSED(read);
        return 0;
    }
    // The detection a finding of the file `found` (of `size` bytes) stands
    // for, with its evidence and its words. On the walk's thread.
    virtual Detection detectionOf(const FoundName &found, quint32 finding, quint64 size) const = 0;

    // The words of a report row for one of its detections (problem name,
    // type, severity, description). On the thread that reports.
    virtual ProblemDetail words(const Detection &detection) const = 0;

    // How the removal finds the instances of one of its detections.
    virtual InstanceRule instanceRule(const Detection &detection) const = 0;

    // Whether its findings mean the same in another run with the same data, so
    // that the verdicts kept between scans may hold them. A detector whose
    // findings number what this run found (an archive's members) says no:
    // its files are read again.
    virtual bool findingsOutliveTheRun() const { return true; }
};

} // namespace brindle

namespace brindle {

// How the removal finds the instances of a detection: as its detector says,
// or, for one made without a detector, as its kind of evidence says.
InstanceRule instanceRuleOf(const Detection &detection);

} // namespace brindle
