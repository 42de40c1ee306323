#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <vector>

namespace brindle {

// The names of the signatures, each kept once per run of equal names (lists
// are often sorted by family, so neighbours share a name), in chunks that
// never move. A name is found by the number `add` gave; numbers grow in the
// order names were added.
class NameStore {
public:
    static constexpr std::size_t kMaxNameBytes = 255;

    // Names longer than kMaxNameBytes are cut.
    std::uint32_t add(QByteArrayView name);
    QByteArrayView at(std::uint32_t reference) const;

    // The number the next new name gets; truncate() drops every name from it.
    std::uint32_t mark() const { return m_used; }
    void truncate(std::uint32_t mark);
    // A name added next is stored anew, even if it equals the last one.
    void forgetLast() { m_hasLast = false; }

    std::size_t memoryBytes() const { return m_chunks.size() * kChunkBytes; }

private:
    static constexpr std::uint32_t kChunkBytes = 1u << 20;

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::uint32_t m_used = 0; // the end of the stored names, as a number
    std::uint32_t m_last = 0;
    bool m_hasLast = false;
};

} // namespace brindle
