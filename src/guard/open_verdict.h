#pragma once

#include "guard/file_stamp.h"
#include "guard/open_judgement.h"
#include "scan/definition_index.h"
#include "scan/detector.h"
#include "scan/exclusion_filter.h"

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <vector>

namespace brindle {

// The verdict on a file that is being opened, through the open's own
// descriptor: the known names of the definitions, then the detectors a scan
// uses, in their order, until one finds something. Some opens are let
// through without a look: those of a package manager, files of the program
// folder and paths the exclusion list names. Safe from several threads at
// once (the detectors read nothing they change while the guard runs).
class OpenVerdict {
public:
    struct Sources {
        std::shared_ptr<const DefinitionIndex> knownNames;
        std::vector<std::shared_ptr<const Detector>> detectors;
        ExclusionFilter exclusions;
        QByteArray programFolder; // absolute; its files are never judged
    };

    explicit OpenVerdict(Sources sources);

    // Whether plain opens (not only runs) are worth asking about: some file
    // could be found by its name or content.
    bool judgesOpens() const;
    // Whether a file of this size could be found at all (asked on the
    // thread that reads the kernel's events, for every open not yet judged).
    bool mayFind(quint64 size) const;

    OpenJudgement judge(int fd, pid_t pid, const FileStamp &stamp,
                        const std::atomic<bool> &stop) const;

private:
    bool letThrough(pid_t pid, const QByteArray &path) const;
    OpenJudgement byDetectors(int fd, const FileStamp &stamp, OpenJudgement judgement,
                              const std::atomic<bool> &stop) const;

    Sources m_sources;
};

} // namespace brindle
