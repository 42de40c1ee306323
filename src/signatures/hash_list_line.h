#pragma once

#include "signatures/content_signature.h"

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace brindle {

// The three kinds of hash list, told apart by the file's suffix:
//   ".hsb"     SHA256:size:name, or SHA1:size:name (told apart by the length)
//   ".hdb"     MD5:size:name
//   ".sha256"  what sha256sum prints: the hash, a blank, " " or "*", the name
// In the first two a size of "*" stands for any size, and numbers after the
// name (the lowest and highest engine level of the publisher's own scanner)
// are allowed and ignored. A sha256sum line gives no size.
enum class HashListFormat { Hsb, Hdb, Sha256Sum };

std::optional<HashListFormat> hashListFormatOf(QStringView fileName);
HashKind hashKindOf(HashListFormat format);

// Why a line was skipped.
enum class LineFault {
    BadHash,      // not a hash of the list's kind in hexadecimal
    BadSize,      // not a whole number of bytes, nor "*"
    NoName,       // nothing where the name belongs
    BadLayout,    // the fields are not those of the list's format
    TooLong,      // longer than any real line
    EmptyContent, // it would match every empty file
};
inline constexpr int kLineFaultCount = int(LineFault::EmptyContent) + 1;

// One line of a hash list, read.
struct HashListLine {
    static constexpr std::size_t kMaxDigestBytes = 32;
    // Longer names are cut: a name is only shown, and a list of millions of
    // lines must not keep megabytes of path names.
    static constexpr std::size_t kMaxNameBytes = 128;
    // No line of any of the formats is longer, whatever its name.
    static constexpr qsizetype kMaxLineBytes = 8192;

    enum class Kind { Signature, Ignored, Malformed };

    Kind kind = Kind::Ignored;
    LineFault fault = LineFault::BadLayout; // for a malformed line
    HashKind hashKind = HashKind::Sha256;
    std::array<std::uint8_t, kMaxDigestBytes> digest{}; // the first digestBytes() count
    std::optional<quint64> size;                        // none: any size
    std::array<char, kMaxNameBytes> name{};
    std::size_t nameLength = 0;

    std::size_t digestBytes() const { return digestBytesOf(hashKind); }
    QByteArrayView nameBytes() const { return QByteArrayView(name.data(), qsizetype(nameLength)); }

    // Reads one line, without its line end (a CR before it is dropped here).
    // Blank lines and lines whose first non-blank is "#" are Ignored.
    static HashListLine parse(HashListFormat format, QByteArrayView line);
};

} // namespace brindle
