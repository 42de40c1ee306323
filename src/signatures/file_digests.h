#pragma once

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace brindle {

// The hash functions the hash lists use.
enum class HashKind { Sha256, Md5, Sha1 };

// How many bytes a hash of the kind has.
constexpr std::size_t digestBytesOf(HashKind kind)
{
    switch (kind) {
    case HashKind::Sha256:
        return 32;
    case HashKind::Md5:
        return 16;
    case HashKind::Sha1:
        return 20;
    }
    return 0;
}

// Which hashes of a file the lists want.
struct HashNeeds {
    bool sha256 = false;
    bool md5 = false;
    bool sha1 = false;
    bool any() const { return sha256 || md5 || sha1; }
    void add(HashKind kind)
    {
        (kind == HashKind::Sha256 ? sha256 : kind == HashKind::Md5 ? md5 : sha1) = true;
    }
};

// The hashes of one file's content, as far as they were asked for.
struct FileDigests {
    std::array<std::uint8_t, 32> sha256{};
    std::array<std::uint8_t, 16> md5{};
    std::array<std::uint8_t, 20> sha1{};
    bool hasSha256 = false;
    bool hasMd5 = false;
    bool hasSha1 = false;

    // The hash of the kind, empty when it was not asked for.
    QByteArrayView of(HashKind kind) const
    {
        switch (kind) {
        case HashKind::Sha256:
            return hasSha256 ? QByteArrayView(sha256) : QByteArrayView();
        case HashKind::Md5:
            return hasMd5 ? QByteArrayView(md5) : QByteArrayView();
        case HashKind::Sha1:
            return hasSha1 ? QByteArrayView(sha1) : QByteArrayView();
        }
        return {};
    }
    friend bool operator==(const FileDigests &, const FileDigests &) = default;
};

} // namespace brindle
