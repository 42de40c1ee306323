#include "platform/linux/folder_look_batch.h"

#include "platform/linux/read_pool.h"

namespace brindle {

namespace {

// A file from this size on is read on the pool: hashing it takes far longer
// than waking a thread. Below it, the look at a file's first bytes or the
// hash of a small file is cheaper done at once.
constexpr quint64 kHeldFromBytes = 256 * 1024;
// The files of a batch worth sharing out: a batch of less is read where it
// was listed.
constexpr quint64 kSharedFromBytes = 1024 * 1024;
// Bounds of one batch: the reads waiting (each a file open on a pool thread
// at most, so also the descriptors), and the entries held with their names.
constexpr std::size_t kReadsPerBatch = 128;
constexpr std::size_t kEntriesPerBatch = 4096;

} // namespace

bool FolderLookBatch::holds(const LookStart &start) const
{
    return holding() || (start.toRead && start.look->status.size >= kHeldFromBytes);
}

void FolderLookBatch::hold(QByteArrayView name, WalkEntry::Kind kind, const LookStart &start)
{
    if (start.toRead) {
        m_toRead.push_back(m_held.size());
        m_bytesToRead += start.look->status.size;
    }
    m_held.push_back(Held{m_names.size(), name.size(), kind, start.look, start.toRead});
    m_names.append(name).append('\0');
}

bool FolderLookBatch::full() const
{
    return m_toRead.size() >= kReadsPerBatch || m_held.size() >= kEntriesPerBatch;
}

bool FolderLookBatch::release(int folderFd, QByteArrayView folderPath, dev_t device,
                              const FileInspector *inspector, const Visit &visit)
{
    if (inspector && !m_toRead.empty())
        readHeld(folderFd, folderPath, device, *inspector);
    WalkEntry entry;
    entry.folderPath = folderPath;
    for (const Held &held : m_held) {
        entry.name = QByteArrayView(m_names.constData() + held.nameOffset, held.nameLength);
        entry.kind = held.kind;
        entry.look = held.look ? &*held.look : nullptr;
        if (!visit(entry)) {
            clear();
            return false;
        }
    }
    clear();
    return true;
}

void FolderLookBatch::readHeld(int folderFd, QByteArrayView folderPath, dev_t device,
                               const FileInspector &inspector)
{
    const auto readOne = [&](std::size_t index) {
        Held &held = m_held[m_toRead[index]];
        held.look = finishLook(*held.look, folderFd, folderPath,
                               m_names.constData() + held.nameOffset, device, inspector);
    };
    if (m_pool && m_toRead.size() > 1 && m_bytesToRead >= kSharedFromBytes) {
        m_pool->runAll(m_toRead.size(), readOne);
        return;
    }
    for (std::size_t index = 0; index < m_toRead.size(); ++index)
        readOne(index);
}

void FolderLookBatch::clear()
{
    m_names.clear();
    m_held.clear();
    m_toRead.clear();
    m_bytesToRead = 0;
}

} // namespace brindle
