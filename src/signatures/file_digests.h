#pragma once

#include <array>
#include <cstdint>

namespace brindle {

// Which hashes of a file the lists want.
struct HashNeeds {
    bool sha256 = false;
    bool md5 = false;
    bool any() const { return sha256 || md5; }
};

// The hashes of one file's content, as far as they were asked for.
struct FileDigests {
    std::array<std::uint8_t, 32> sha256{};
    std::array<std::uint8_t, 16> md5{};
    bool hasSha256 = false;
    bool hasMd5 = false;
};

} // namespace brindle
