#include "platform/walk_memory.h"

#include <algorithm>
#include <limits>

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

QByteArray WalkMemory::childPath(const QByteArray &folderPath, QByteArrayView name)
{
    QByteArray path;
    path.reserve(folderPath.size() + name.size() + 1);
    path.append(folderPath).append(name).append('/');
    return path;
}

bool WalkMemory::isSettled(const Stamp &stamp, qint64 listingStartNs) const
{
    // A change after the listing then gives the folder a time that differs;
    // a time in the future is never settled.
    const qint64 newest = std::max(stamp.modifiedNs, stamp.changedNs);
    return newest <= listingStartNs - qint64(m_settleTime.count());
}

void WalkMemory::beginPass(const QByteArray &startFolder, const WalkOptions &options)
{
    const ExcludedFolders noneExcluded;
    const ExcludedFolders &excluded = options.excluded ? *options.excluded : noneExcluded;
    if (startFolder != m_startFolder || options.enterHiddenFolders != m_enterHiddenFolders ||
        excluded != m_excluded) {
        if (m_watch) {
            for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder)
                m_watch->unwatch(folder.key());
        }
        m_folders.clear();
        m_changedWithin.clear();
        m_trustNothing = false;
        m_startFolder = startFolder;
        m_enterHiddenFolders = options.enterHiddenFolders;
        m_excluded = excluded;
    }
    m_foldersRead = 0;
    const quint64 lookKey = options.inspector ? options.inspector->key() : 0;
    if (lookKey != m_lookKey) {
        m_lookKey = lookKey;
        m_looksStale = true;
    }
    QList<QByteArray> changed;
    if (m_watch && !m_watch->takeChanges(changed)) {
        // Looked at again by their times, and watched afresh as they are.
        m_trustNothing = true;
        for (Folder &folder : m_folders)
            folder.watched = false;
    }
    for (const QByteArray &path : std::as_const(changed)) {
        const auto folder = m_folders.find(path);
        if (folder != m_folders.end())
            folder->watched = false;
        addWithAncestors(m_changedWithin, path);
    }
}

void WalkMemory::endPass(bool complete)
{
    if (!complete)
        return;
    m_changedWithin.clear();
    m_trustNothing = false;
    m_looksStale = false;
}

const WalkMemory::Folder *WalkMemory::find(const QByteArray &path) const
{
    const auto found = m_folders.constFind(path);
    return found == m_folders.cend() ? nullptr : &*found;
}

WalkMemory::Folder *WalkMemory::recall(const QByteArray &path, const Stamp &stamp)
{
    const auto found = m_folders.find(path);
    // A watched folder with no change told is as listed, however recent the
    // listing; one without is trusted by its times only once they settled.
    if (found == m_folders.end() || !(found->settled || found->watched) || found->stamp != stamp)
        return nullptr;
    return &*found;
}

bool WalkMemory::isWatched(const QByteArray &path) const
{
    const Folder *folder = find(path);
    return folder && folder->watched;
}

const WalkMemory::Folder *WalkMemory::unchangedSubtree(const QByteArray &path) const
{
    if (!m_watch || m_trustNothing || m_looksStale || m_changedWithin.contains(path))
        return nullptr;
    const Folder *folder = find(path);
    return folder && folder->untrustedBelow == 0 ? folder : nullptr;
}

WalkMemory::Folder &WalkMemory::beginListing(const QByteArray &path, const Stamp &stamp,
                                             bool settled, bool watched, bool watchRefused,
                                             quint64 lookKey)
{
    ++m_foldersRead;
    Folder &folder = m_folders[path];
    m_listingPath = path;
    m_previousSubfolderNames = std::exchange(folder.subfolderNames, {});
    m_previousEntries = std::exchange(folder.entries, {});
    m_previousLookKey = folder.lookKey;
    m_previousLooks.reset();
    folder = Folder{stamp, settled, watched, watchRefused, {}, {}, {}, 0, 1, lookKey};
    return folder;
}

void WalkMemory::keep(Folder &folder, QByteArrayView name, WalkEntry::Kind kind, bool visitorKeeps,
                      const FileLook *look) const
{
    if (look || (m_wanted ? m_wanted(name) : visitorKeeps))
        appendEntry(folder.entries, name, kind, look);
    const bool hidden = !name.isEmpty() && name.front() == '.';
    if (kind == WalkEntry::Kind::Folder && (m_enterHiddenFolders || !hidden))
        folder.subfolderNames.append(name).append('\0');
}

const FileLook *WalkMemory::previousLook(QByteArrayView name)
{
    if (m_previousLookKey == 0 || m_previousLookKey != m_lookKey)
        return nullptr;
    if (!m_previousLooks) {
        m_previousLooks.emplace();
        forEachEntry(m_previousEntries,
                     [this](QByteArrayView entryName, WalkEntry::Kind, const FileLook *look) {
                         if (look)
                             m_previousLooks->insert(entryName, *look);
                         return true;
                     });
    }
    const auto found = m_previousLooks->constFind(name);
    return found == m_previousLooks->cend() ? nullptr : &*found;
}

void WalkMemory::endListing(const QByteArray &path, bool complete)
{
    Q_ASSERT(path == m_listingPath);
    const QByteArray previous = std::exchange(m_previousSubfolderNames, {});
    m_previousLooks.reset();
    m_previousEntries.clear();
    m_listingPath.clear();
    QSet<QByteArrayView> listed;
    if (complete) {
        const Folder *folder = find(path);
        if (!folder)
            return;
        forEachSubfolder(folder->subfolderNames, [&](QByteArrayView name) { listed.insert(name); });
    } else {
        forgetSubtree(path);
    }
    forEachSubfolder(previous, [&](QByteArrayView name) {
        if (!listed.contains(name))
            forgetSubtree(childPath(path, name));
    });
}

void WalkMemory::folderDone(const QByteArray &path, std::shared_ptr<const WalkSummary> summary,
                            quint64 summaryKey)
{
    const auto folder = m_folders.find(path);
    if (folder == m_folders.end())
        return;
    quint64 untrusted = folder->watched ? 0 : 1;
    forEachSubfolder(folder->subfolderNames, [&](QByteArrayView name) {
        const Folder *child = find(childPath(path, name));
        untrusted += child ? child->untrustedBelow : 1;
    });
    folder->untrustedBelow =
        quint32(std::min<quint64>(untrusted, std::numeric_limits<quint32>::max()));
    folder->summaryKey = summary ? summaryKey : 0;
    folder->summary = std::move(summary);
}

void WalkMemory::forgetSubtree(const QByteArray &path)
{
    QList<QByteArray> pending{path};
    while (!pending.isEmpty()) {
        const QByteArray folderPath = pending.takeLast();
        const auto folder = m_folders.constFind(folderPath);
        if (folder == m_folders.cend())
            continue;
        forEachSubfolder(folder->subfolderNames,
                         [&](QByteArrayView name) { pending.append(childPath(folderPath, name)); });
        m_folders.erase(folder);
        if (m_watch)
            m_watch->unwatch(folderPath);
    }
}

void WalkMemory::appendEntry(QByteArray &entries, QByteArrayView name, WalkEntry::Kind kind,
                             const FileLook *look)
{
    // A name of a folder listing is at most 255 bytes long.
    Q_ASSERT(name.size() <= 255);
    const auto tag = static_cast<unsigned char>(int(kind) | (look ? kEntryHasLook : 0));
    entries.append(char(tag)).append(char(static_cast<unsigned char>(name.size()))).append(name);
    if (look)
        entries.append(reinterpret_cast<const char *>(look), qsizetype(sizeof *look));
}

} // namespace brindle
