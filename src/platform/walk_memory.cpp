#include "platform/walk_memory.h"

namespace brindle {

WalkMemory::WalkMemory(Filter wanted) : m_wanted(std::move(wanted))
{
}

WalkMemory::~WalkMemory() = default;

namespace {

// Adds `path` ("/a/b/") and every folder above it ("/a/", "/") to `paths`.
void addWithAncestors(QSet<QByteArray> &paths, const QByteArray &path)
{
    for (qsizetype end = path.size(); end > 0; end = path.lastIndexOf('/', end - 2) + 1) {
        const QByteArray prefix = path.left(end);
        if (paths.contains(prefix))
            return; // and so is everything above it
        paths.insert(prefix);
        if (end < 2)
            return;
    }
}

} // namespace

void WalkMemory::beginPass(const QByteArray &startFolder, const WalkOptions &options)
{
    if (startFolder != m_startFolder || options.enterHiddenFolders != m_enterHiddenFolders) {
        m_folders.clear();
        m_watch.reset();
        m_startFolder = startFolder;
        m_enterHiddenFolders = options.enterHiddenFolders;
    }
    ++m_pass;
    m_foldersRead = 0;
    QList<QByteArray> changed;
    const bool complete = !m_watch || m_watch->takeChanges(changed);
    m_unwatchedWithin.clear();
    for (auto folder = m_folders.begin(); folder != m_folders.end(); ++folder) {
        if (!complete)
            folder->watched = false;
        if (!folder->watched)
            addWithAncestors(m_unwatchedWithin, folder.key());
    }
    for (const QByteArray &path : std::as_const(changed)) {
        const auto folder = m_folders.find(path);
        if (folder != m_folders.end())
            folder->watched = false;
        addWithAncestors(m_unwatchedWithin, path);
    }
}

bool WalkMemory::isWatched(const QByteArray &path) const
{
    const auto folder = m_folders.constFind(path);
    return folder != m_folders.cend() && folder->watched;
}

bool WalkMemory::canReplaySubtree(const QByteArray &path) const
{
    if (!m_watch || m_unwatchedWithin.contains(path))
        return false;
    // Every folder below must be kept: one that could not be read, or was
    // not entered, is not, and must be looked at again.
    QList<QByteArray> pending{path};
    while (!pending.isEmpty()) {
        const QByteArray folderPath = pending.takeLast();
        const auto folder = m_folders.constFind(folderPath);
        if (folder == m_folders.cend() || !folder->watched) {
            // Remembered for the rest of the pass, so that the folders below
            // `path` on the way down do not search for it again.
            addWithAncestors(
                m_unwatchedWithin,
                folderPath.left(folderPath.lastIndexOf('/', folderPath.size() - 2) + 1));
            return false;
        }
        const QByteArray &names = folder->subfolderNames;
        for (qsizetype start = 0; start < names.size();) {
            const qsizetype end = names.indexOf('\0', start);
            pending.append(folderPath + names.mid(start, end - start) + '/');
            start = end + 1;
        }
    }
    return true;
}

const WalkMemory::Folder *WalkMemory::take(const QByteArray &path)
{
    const auto found = m_folders.find(path);
    if (found == m_folders.end())
        return nullptr;
    found->pass = m_pass;
    return &*found;
}

void WalkMemory::endPass(bool complete)
{
    if (!complete)
        return;
    m_folders.removeIf([this](const QHash<QByteArray, Folder>::iterator &folder) {
        return folder->pass != m_pass;
    });
}

WalkMemory::Folder *WalkMemory::recall(const QByteArray &path, const Stamp &stamp)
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
    folder = Folder{stamp, settled, false, m_pass, {}, {}};
    return folder;
}

void WalkMemory::appendEntry(QByteArray &entries, QByteArrayView name, WalkEntry::Kind kind)
{
    // A name of a folder listing is at most 255 bytes long.
    Q_ASSERT(name.size() <= 255);
    entries.append(char(kind)).append(char(static_cast<unsigned char>(name.size()))).append(name);
}

} // namespace brindle
