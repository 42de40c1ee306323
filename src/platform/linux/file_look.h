#pragma once

#include "platform/directory_walker.h"

#include <sys/types.h>

#include <optional>

namespace brindle {

// Looks at the regular file `name` of the open folder `folderFd` (at
// `folderPath`, on the walk's file system `device`) for the walk's
// inspector: one status call for its size, who it is and its times, without
// following a link; then, when the inspector wants that size, `kept` (what an
// earlier walk made of the file of this name) if it still stands for it,
// else what the inspector reads. Nothing for a file the inspector leaves
// alone, one that is no regular file any more, one mounted over from another
// file system, or one the inspector could not tell. A look is settled when
// the file's times are not after `settledBeforeNs`.
std::optional<FileLook> lookAtFile(int folderFd, QByteArrayView folderPath, const char *name,
                                   dev_t device, const FileInspector &inspector,
                                   const FileLook *kept, qint64 settledBeforeNs);

// lookAtFile in its two halves, so that the reads of a folder's files can
// be done side by side after it is listed: the status call (with the kept
// look when it still stands), which tells whether the file is `toRead`; and
// the inspector's read of a file that is, its look then finished or nothing.
struct LookStart {
    std::optional<FileLook> look;
    bool toRead = false;
};
LookStart startLook(int folderFd, const char *name, dev_t device, const FileInspector &inspector,
                    const FileLook *kept, qint64 settledBeforeNs);
std::optional<FileLook> finishLook(FileLook look, int folderFd, QByteArrayView folderPath,
                                   const char *name, dev_t device, const FileInspector &inspector);

// The newest time a look taken now may carry and still be settled, for a
// memory's settle time; for a walk without a memory nothing is settled.
qint64 settledBeforeNow(const WalkMemory *memory);

} // namespace brindle
