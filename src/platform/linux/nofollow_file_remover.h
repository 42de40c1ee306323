#pragma once

#include "platform/file_remover.h"

namespace brindle {

// unlinkat on the parent folder, reached from "/" one openat(O_NOFOLLOW |
// O_DIRECTORY) at a time: a folder of the path that was swapped for a
// symbolic link since the search ends the walk down instead of leading into
// another folder, and the entry itself is only removed while its device and
// inode are the ones the search recorded.
class NoFollowFileRemover final : public FileRemover {
public:
    Result remove(const FileIdentity &file) override;
};

} // namespace brindle
