#include "platform/walk_memory.h"

namespace brindle {

WalkMemory::WalkMemory(Filter wanted) : m_wanted(std::move(wanted))
{
}

void WalkMemory::beginPass(const QByteArray &startFolder, const WalkOptions &options)
{
    if (startFolder != m_startFolder || options.enterHiddenFolders != m_enterHiddenFolders) {
        m_folders.clear();
        m_startFolder = startFolder;
        m_enterHiddenFolders = options.enterHiddenFolders;
    }
    ++m_pass;
    m_foldersRead = 0;
}

void WalkMemory::endPass(bool complete)
{
    if (!complete)
        return;
    m_folders.removeIf([this](const QHash<QByteArray, Folder>::iterator &folder) {
        return folder->pass != m_pass;
    });
}

const WalkMemory::Folder *WalkMemory::recall(const QByteArray &path, const Stamp &stamp)
{
    const auto found = m_folders.find(path);
    if (found == m_folders.end() || !found->settled || found->stamp != stamp)
        return nullptr;
    found->pass = m_pass;
    return &*found;
}

WalkMemory::Folder &WalkMemory::remember(const QByteArray &path, const Stamp &stamp, bool settled)
{
    ++m_foldersRead;
    Folder &folder = m_folders[path];
    folder = Folder{stamp, settled, m_pass, {}, {}};
    return folder;
}

void WalkMemory::appendEntry(QByteArray &entries, QByteArrayView name, WalkEntry::Kind kind)
{
    // A name of a folder listing is at most 255 bytes long.
    Q_ASSERT(name.size() <= 255);
    entries.append(char(kind)).append(char(static_cast<unsigned char>(name.size()))).append(name);
}

} // namespace brindle
