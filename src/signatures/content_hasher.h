#pragma once

#include "signatures/file_digests.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <chrono>

namespace brindle {

// What the walk saw of a file before it asks for its hashes.
struct SeenFile {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 size = 0;
};

// What a caller of ContentHasher may ask beyond reading the file whole.
struct HashRules {
    // A file that is mostly holes is not read: MostlyHoles.
    bool passOverMostlyHoles = false;
    // Where a caller that judges the bytes themselves (a rules match) gets
    // them: the content of the read that settled, whole, beside its hashes.
    // The caller bounds the size of the files it asks this for.
    QByteArray *keptContent = nullptr;
};

// Reads a file and hashes its content with libcrypto (SHA-256, MD5, SHA-1, or
// several in one read). Only a regular file is ever opened for reading: the entry is
// first taken without following a link and without opening it (O_PATH), and
// its status decides; a FIFO, socket or device node that stands where the
// walk saw a file is thus never opened, so nothing blocks and no device
// acts. A file that changed while it was read is read again (see
// kReadAttempts); one that kept changing, or vanished, gives no hashes.
// Safe to call from several threads at once: each thread reads with buffers
// and hash contexts of its own.
class ContentHasher {
public:
    enum class Outcome {
        Hashed,
        Vanished,       // no longer there
        NotRegularFile, // a link, folder, FIFO, socket or device node
        NotTheFileSeen, // another file stands there now
        Changed,        // its size or content kept moving while it was read, every try
        MostlyHoles,    // not read, as the caller's rules asked (see isMostlyHoles)
        Unreadable,     // no right to read it, or a read failed
        Stopped,        // the caller's stop flag was raised
    };
    struct Result {
        Outcome outcome = Outcome::Unreadable;
        FileDigests digests;
        quint64 size = 0; // the size read
        bool hashed() const { return outcome == Outcome::Hashed; }
    };

    // How many times a file is read before it counts as Changed, and the
    // pause before a read again (longer each time): a file being written
    // is usually done within them.
    static constexpr int kReadAttempts = 4;
    static constexpr std::chrono::milliseconds kPauseBetweenReads{25};

    // The entry `name` of the open folder `folderFd` (or a path, with
    // AT_FDCWD). With `seen`, the file must still have the device, inode
    // and size the walk saw. `stop` is looked at before every block.
    static Result hash(int folderFd, const char *name, HashNeeds needs,
                       const SeenFile *seen = nullptr, const std::atomic<bool> *stop = nullptr,
                       HashRules rules = {});
    // The same for a file the caller holds open for reading (a regular file
    // only); `seen` as above.
    static Result hashOpenFile(int fd, HashNeeds needs, const SeenFile *seen = nullptr,
                               const std::atomic<bool> *stop = nullptr, HashRules rules = {});
};

} // namespace brindle
