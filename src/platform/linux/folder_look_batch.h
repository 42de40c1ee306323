#pragma once

#include "platform/linux/file_look.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace brindle {

class ReadPool;

// Entries of one folder held back, in listing order, while the files among
// them are read side by side on a read pool, then handed on in that same
// order. Holding starts at a file large enough that reading it is worth
// handing to another thread; small files before that go on at once, read
// where they are listed, as a wake-up of another thread would cost more than
// their read. The batch is bounded (in files to read and in entries held),
// so a folder of any size holds back little.
class FolderLookBatch {
public:
    using Visit = std::function<bool(const WalkEntry &)>;

    // Without a pool (or with one of no threads) the files are read on the
    // caller's thread.
    explicit FolderLookBatch(ReadPool *pool) : m_pool(pool) {}

    bool holding() const { return !m_held.empty(); }
    // Whether an entry whose look began so is held back rather than handed
    // on at once: while others are held, or when it is a large file to read.
    bool holds(const LookStart &start) const;
    void hold(QByteArrayView name, WalkEntry::Kind kind, const LookStart &start);
    bool full() const;
    // Reads the held files of the folder `folderFd` (at `folderPath`, on
    // `device`), then gives each held entry to `visit`, in order, until it
    // returns false; false then. The batch is empty afterwards.
    bool release(int folderFd, QByteArrayView folderPath, dev_t device,
                 const FileInspector *inspector, const Visit &visit);

private:
    struct Held {
        qsizetype nameOffset = 0;
        qsizetype nameLength = 0;
        WalkEntry::Kind kind = WalkEntry::Kind::Other;
        std::optional<FileLook> look;
        bool toRead = false;
    };

    void readHeld(int folderFd, QByteArrayView folderPath, dev_t device,
                  const FileInspector &inspector);
    void clear();

    ReadPool *m_pool;
    QByteArray m_names; // each held name ended by a NUL
    std::vector<Held> m_held;
    std::vector<std::size_t> m_toRead; // places in m_held
    quint64 m_bytesToRead = 0;
};

} // namespace brindle
