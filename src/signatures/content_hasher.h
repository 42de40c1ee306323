#pragma once

#include "signatures/file_digests.h"

#include <QtGlobal>

#include <atomic>

namespace brindle {

// What the walk saw of a file before it asks for its hashes.
struct SeenFile {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 size = 0;
};

// Reads a file and hashes its content with libcrypto (SHA-256, MD5 or both in
// one read). Only a regular file is ever opened for reading: the entry is
// first taken without following a link and without opening it (O_PATH), and
// its status decides; a FIFO, socket or device node that stands where the
// walk saw a file is thus never opened, so nothing blocks and no device
// acts. A file that changed or vanished while it was read gives no hashes.
// Safe to call from several threads at once: each thread reads with buffers
// and hash contexts of its own.
class ContentHasher {
public:
    enum class Outcome {
        Hashed,
        Vanished,       // no longer there
        NotRegularFile, // a link, folder, FIFO, socket or device node
        NotTheFileSeen, // another file stands there now
        Changed,        // its size or times moved before or while it was read
        Unreadable,     // no right to read it, or a read failed
        Stopped,        // the caller's stop flag was raised
    };
    struct Result {
        Outcome outcome = Outcome::Unreadable;
        FileDigests digests;
        quint64 size = 0; // the size read
        bool hashed() const { return outcome == Outcome::Hashed; }
    };

    // The entry `name` of the open folder `folderFd` (or a path, with
    // AT_FDCWD). With `seen`, the file must still have the device, inode
    // and size the walk saw. `stop` is looked at before every block.
    static Result hash(int folderFd, const char *name, HashNeeds needs,
                       const SeenFile *seen = nullptr, const std::atomic<bool> *stop = nullptr);
};

} // namespace brindle
