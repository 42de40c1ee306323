#pragma once

#include <QtGlobal>

#include <sys/stat.h>

namespace brindle {

// What tells whether a file may have changed since it was judged: its
// identity (device and inode) and the times a write, a truncation, a rename
// or a new link moves, with its size.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    static FileStamp of(const struct stat &status)
    {
        return FileStamp{quint64(status.st_dev), quint64(status.st_ino), quint64(status.st_size),
                         qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                         qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
    }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

} // namespace brindle
