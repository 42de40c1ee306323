#pragma once

#include "platform/directory_walker.h"

#include <memory>

namespace brindle {

// Lists one open folder with getdents64 into a large buffer, so that a folder
// of a few hundred entries costs one or two system calls. An entry's type is
// taken from the listing; only where the file system leaves it out is the
// entry asked for it (without following a link).
class FolderReader {
public:
    FolderReader();

    // Calls `onEntry(name, kind)` for every entry but "." and "..", in listing
    // order, until it returns false. False when `onEntry` ended the listing.
    // A folder that cannot be read gives no entries.
    template <typename OnEntry> bool forEach(int folderFd, OnEntry &&onEntry);

private:
    static constexpr std::size_t kBufferSize = 128 * 1024;
    long readChunk(int folderFd);
    static WalkEntry::Kind kindOf(int folderFd, const char *name, unsigned char type);

    std::unique_ptr<char[]> m_buffer;
};

} // namespace brindle

#include "platform/linux/folder_reader_impl.h"
