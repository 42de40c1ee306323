#pragma once

#include "guard/file_stamp.h"

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace brindle {

// The files the guard judged clean, by identity, with the stamp they had
// then: a file whose stamp is still the same need not be read again. Safe
// from several threads. Bounded: it keeps two generations of at most
// `generationSize` files each, and drops the older one when the newer is
// full, so that the files opened most recently stay.
class CleanCache {
public:
    explicit CleanCache(std::size_t generationSize = std::size_t(1) << 17)
        : m_generationSize(generationSize)
    {
    }

    bool holds(const FileStamp &stamp) const;
    void keep(const FileStamp &stamp);
    // Everything judged with data that stands no more.
    void clear();
    std::size_t size() const;

private:
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity &identity) const
        {
            return std::hash<quint64>{}(identity.inode * 0x9e3779b97f4a7c15ull ^ identity.device);
        }
    };
    using Generation = std::unordered_map<Identity, FileStamp, IdentityHash>;

    static bool holdsIn(const Generation &generation, const FileStamp &stamp);

    std::size_t m_generationSize;
    mutable std::mutex m_mutex;
    Generation m_newer;
    Generation m_older;
};

} // namespace brindle
