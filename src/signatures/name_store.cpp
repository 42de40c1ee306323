/*
 * Packs names into 1 MiB chunks as a length byte followed by the bytes, and numbers each by its
 * offset as if the chunks lay end to end.
 */
#include "signatures/name_store.h"

#include <algorithm>
#include <cstring>

namespace brindle {

std::uint32_t NameStore::add(QByteArrayView name)
{
    name = name.first(std::min(name.size(), qsizetype(kMaxNameBytes)));
    if (m_hasLast && at(m_last) == name)
        return m_last;
    const std::uint32_t needed = std::uint32_t(name.size()) + 1;
    // A name never straddles two chunks.
    if (m_used % kChunkBytes + needed > kChunkBytes || m_used == m_chunks.size() * kChunkBytes)
        m_used = std::uint32_t(m_chunks.size()) * kChunkBytes;
    // With 1048570 used, a name needing 10 bytes skips to 1048576 and opens the second chunk here.
    if (m_used == m_chunks.size() * kChunkBytes)
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
    char *place = m_chunks[m_used / kChunkBytes].get() + m_used % kChunkBytes;
    place[0] = char(std::uint8_t(name.size()));
    std::memcpy(place + 1, name.data(), std::size_t(name.size()));
    m_last = m_used;
    m_hasLast = true;
    m_used += needed;
    return m_last;
}

QByteArrayView NameStore::at(std::uint32_t reference) const
{
    const char *place = m_chunks[reference / kChunkBytes].get() + reference % kChunkBytes;
    // The cast keeps lengths above 127 from turning negative.
    return QByteArrayView(place + 1, std::uint8_t(place[0]));
}

void NameStore::truncate(std::uint32_t mark)
{
    m_used = std::min(mark, m_used);
    m_chunks.resize((m_used + kChunkBytes - 1) / kChunkBytes);
    // The last name may lie in what was dropped, so add() must not compare with it.
    m_hasLast = false;
}

} // namespace brindle
