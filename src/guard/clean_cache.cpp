/*
 * Looks a file up by device and inode and accepts the entry only if the whole stamp matches, so a
 * changed file counts as unknown.
 */
#include "guard/clean_cache.h"

namespace brindle {

bool CleanCache::holdsIn(const Generation &generation, const FileStamp &stamp)
{
    const auto found = generation.find(Identity{stamp.device, stamp.inode});
    return found != generation.end() && found->second == stamp;
}

bool CleanCache::holds(const FileStamp &stamp) const
{
    const std::lock_guard lock(m_mutex);
    return holdsIn(m_newer, stamp) || holdsIn(m_older, stamp);
}

void CleanCache::keep(const FileStamp &stamp)
{
    const std::lock_guard lock(m_mutex);
    // With a generation size of 2, the third keep() moves the first two files to m_older, dropping
    // what that held.
    if (m_newer.size() >= m_generationSize) {
        m_older = std::move(m_newer);
        m_newer = Generation();
    }
    m_newer.insert_or_assign(Identity{stamp.device, stamp.inode}, stamp);
}

void CleanCache::clear()
{
    const std::lock_guard lock(m_mutex);
    m_newer.clear();
    m_older.clear();
}

std::size_t CleanCache::size() const
{
    const std::lock_guard lock(m_mutex);
    // A file kept again after such a move can be in both maps and then counts twice.
    return m_newer.size() + m_older.size();
}

} // namespace brindle
