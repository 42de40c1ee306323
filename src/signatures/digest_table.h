#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace brindle {

// The signatures of one hash kind (N bytes a hash), each with the file size
// it is for (kAnySize where the list gave none) and its name's place in the
// name store. Built by adding, in chunks, so that growing never holds two
// copies of the table; sealed once into one array sorted by size, then hash,
// where a size's signatures stand together and a look-up is two binary
// searches. A sealed table is only read, from any number of threads.
template <std::size_t N> class DigestTable {
public:
    static constexpr quint64 kAnySize = ~quint64(0);

    // 4-byte aligned, so that a SHA-256 signature takes 44 bytes.
    struct Entry {
        std::array<std::uint8_t, N> digest;
        std::uint32_t sizeLow;
        std::uint32_t sizeHigh;
        std::uint32_t name;

        quint64 size() const { return quint64(sizeHigh) << 32 | sizeLow; }
    };
    // What each signature costs at most, with its share of the sizes' table.
    static constexpr std::size_t kBytesPerSignature =
        sizeof(Entry) + sizeof(quint64) + sizeof(std::uint32_t);

    void add(const std::uint8_t *digest, quint64 size, std::uint32_t name)
    {
        if (m_count % kChunkEntries == 0)
            m_chunks.push_back(std::make_unique_for_overwrite<Entry[]>(kChunkEntries));
        Entry &entry = m_chunks.back()[m_count % kChunkEntries];
        std::memcpy(entry.digest.data(), digest, N);
        entry.sizeLow = std::uint32_t(size);
        entry.sizeHigh = std::uint32_t(size >> 32);
        entry.name = name;
        ++m_count;
    }
    std::size_t count() const { return m_count; }
    // Drops the signatures added after the first `count`.
    void truncate(std::size_t count)
    {
        m_count = std::min(count, m_count);
        m_chunks.resize((m_count + kChunkEntries - 1) / kChunkEntries);
    }

    // Sorts the signatures into place; of two with the same size and hash
    // the one added first stays.
    void seal()
    {
        m_entries = std::make_unique_for_overwrite<Entry[]>(m_count);
        for (std::size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
            const std::size_t first = chunk * kChunkEntries;
            std::copy_n(m_chunks[chunk].get(), std::min(kChunkEntries, m_count - first),
                        m_entries.get() + first);
            m_chunks[chunk].reset();
        }
        m_chunks.clear();
        Entry *const begin = m_entries.get();
        std::sort(begin, begin + m_count, [](const Entry &a, const Entry &b) {
            if (a.size() != b.size())
                return a.size() < b.size();
            const int order = std::memcmp(a.digest.data(), b.digest.data(), N);
            return order != 0 ? order < 0 : a.name < b.name;
        });
        m_count = std::size_t(std::unique(begin, begin + m_count,
                                          [](const Entry &a, const Entry &b) {
                                              return a.size() == b.size() && a.digest == b.digest;
                                          }) -
                              begin);
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_sizes.empty() || m_sizes.back() != begin[i].size()) {
                m_sizes.push_back(begin[i].size());
                m_starts.push_back(std::uint32_t(i));
            }
        }
        m_starts.push_back(std::uint32_t(m_count));
        m_sizes.shrink_to_fit();
        m_starts.shrink_to_fit();
    }

    bool hasSize(quint64 size) const { return sizeSlot(size) >= 0; }
    bool hasAnySize() const { return !m_sizes.empty() && m_sizes.back() == kAnySize; }

    // The signature for a file of that size with that hash: one listed for
    // the size, else one listed for any size; null when there is none.
    const Entry *find(quint64 size, const std::uint8_t *digest) const
    {
        if (const Entry *entry = findInSlot(sizeSlot(size), digest))
            return entry;
        return hasAnySize() ? findInSlot(qsizetype(m_sizes.size()) - 1, digest) : nullptr;
    }

    // A sealed table's signatures by their place in it.
    const Entry &at(std::size_t index) const
    {
        Q_ASSERT(index < m_count);
        return m_entries[index];
    }
    std::size_t indexOf(const Entry *entry) const { return std::size_t(entry - m_entries.get()); }

    std::size_t memoryBytes() const
    {
        return (m_chunks.size() * kChunkEntries + (m_entries ? m_count : 0)) * sizeof(Entry) +
               m_sizes.capacity() * sizeof(quint64) + m_starts.capacity() * sizeof(std::uint32_t);
    }

private:
    static constexpr std::size_t kChunkEntries = std::size_t(1) << 16;

    qsizetype sizeSlot(quint64 size) const
    {
        const auto found = std::lower_bound(m_sizes.begin(), m_sizes.end(), size);
        return found != m_sizes.end() && *found == size ? found - m_sizes.begin() : -1;
    }

    const Entry *findInSlot(qsizetype slot, const std::uint8_t *digest) const
    {
        if (slot < 0)
            return nullptr;
        const Entry *first = m_entries.get() + m_starts[std::size_t(slot)];
        const Entry *last = m_entries.get() + m_starts[std::size_t(slot) + 1];
        const Entry *found = std::lower_bound(first, last, digest, [](const Entry &e, auto *d) {
            return std::memcmp(e.digest.data(), d, N) < 0;
        });
        return found != last && std::memcmp(found->digest.data(), digest, N) == 0 ? found : nullptr;
    }

    std::vector<std::unique_ptr<Entry[]>> m_chunks; // while building
    std::size_t m_count = 0;
    std::unique_ptr<Entry[]> m_entries;  // sealed
    std::vector<quint64> m_sizes;        // the distinct sizes, ascending
    std::vector<std::uint32_t> m_starts; // the first entry of each size, and the end
};

} // namespace brindle
