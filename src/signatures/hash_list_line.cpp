/*
 * Turns one line of a hash list into a signature, a line to pass over, or a malformed line with
 * its fault. HashListLine::parse drops a final CR, checks the length, sets blank and comment lines
 * aside and hands the rest to the parser for the list's layout. That parser decodes the hash,
 * checks the other fields and returns at the first fault, so a line reports one fault however many
 * it has. Nothing is kept between calls: the views point into the caller's text, while the result
 * holds copies of the hash and name.
 */
#include "signatures/hash_list_line.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace brindle {

namespace {

constexpr std::uint8_t kEmptySha256[32] = {
    0xe3, 0xb0, 0xc4, 0x42, 0x98, 0xfc, 0x1c, 0x14, 0x9a, 0xfb, 0xf4, 0xc8, 0x99, 0x6f, 0xb9, 0x24,
    0x27, 0xae, 0x41, 0xe4, 0x64, 0x9b, 0x93, 0x4c, 0xa4, 0x95, 0x99, 0x1b, 0x78, 0x52, 0xb8, 0x55};
constexpr std::uint8_t kEmptyMd5[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                        0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
constexpr std::uint8_t kEmptySha1[20] = {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b,
                                         0x0d, 0x32, 0x55, 0xbf, 0xef, 0x95, 0x60,
                                         0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09};
constexpr qsizetype kSha256HexLength = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Each byte's value as a hexadecimal digit, -1 for a byte that is none. The
// digits of a random hash defeat a branch per digit's guess: a long list's
// load spent a third of its time mispredicting them.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    // Filled with -1 first, so that a byte neither loop below touches counts as no digit.
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit)
        values[std::size_t('0' + digit)] = std::int8_t(digit);
    for (int letter = 0; letter < 6; ++letter) {
        values[std::size_t('a' + letter)] = std::int8_t(10 + letter);
        values[std::size_t('A' + letter)] = std::int8_t(10 + letter);
    }
    return values;
}();

int hexValue(char c)
{
    // A plain char may be signed; without the cast a byte from 0x80 up could index before the
    // table.
    return kHexValues[static_cast<unsigned char>(c)];
}

// Writes exactly `bytes` bytes to `out`, or fails. The length check comes first, as it bounds both
// the reads and the writes. A bad digit halfway leaves `out` partly written, so callers drop the
// line on false.
bool decodeHex(QByteArrayView hex, std::uint8_t *out, std::size_t bytes)
{
    if (hex.size() != qsizetype(2 * bytes))
        return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = hexValue(hex[qsizetype(2 * i)]);
        const int low = hexValue(hex[qsizetype(2 * i + 1)]);
        // Both values lie in -1..15, so their OR is negative just when one of them is -1: one test
        // serves for two digits.
        if ((high | low) < 0)
            return false;
        // For "e3", high is 14 and low is 3, which gives 14 * 16 + 3 = 227.
        out[i] = std::uint8_t(high << 4 | low);
    }
    return true;
}

// Takes bare digits: no sign, no blanks, and not an empty field. Twenty digits are enough for the
// largest quint64, 18446744073709551615; longer input is refused even if it has leading zeros.
std::optional<quint64> parseDecimal(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 20)
        return std::nullopt;
    quint64 value = 0;
    for (char c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        const quint64 digit = quint64(c - '0');
        // Tested before multiplying, since an unsigned overflow would wrap unnoticed. With value
        // 1844674407370955161, a digit 5 still fits the limit, but a digit 6 lowers it to
        // 1844674407370955160 and the number is refused.
        if (value > (~quint64(0) - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Fields separated by ":", each a whole number.
bool allNumbers(QByteArrayView fields)
{
    // "73:255" passes as two numbers. "73:" fails, because the empty field after the last colon is
    // parsed as well.
    for (;;) {
        const qsizetype end = fields.indexOf(':');
        const QByteArrayView field = end < 0 ? fields : fields.first(end);
        if (!parseDecimal(field))
            return false;
        if (end < 0)
            return true;
        fields = fields.sliced(end + 1);
    }
}

// Expects a line whose hash has been decoded and whose hashKind is set: the kind picks both the
// constant and the number of bytes compared.
bool isEmptyContentDigest(const HashListLine &line)
{
    const std::uint8_t *empty = line.hashKind == HashKind::Sha256 ? kEmptySha256
                                : line.hashKind == HashKind::Md5  ? kEmptyMd5
                                                                  : kEmptySha1;
    return std::memcmp(line.digest.data(), empty, line.digestBytes()) == 0;
}

// Starts from a fresh line, so that nothing of a half-parsed hash or name goes out with the fault.
HashListLine malformed(LineFault fault)
{
    HashListLine line;
    line.kind = HashListLine::Kind::Malformed;
    line.fault = fault;
    return line;
}

// Appends one byte of the name, dropping what goes past the bound.
void appendNameByte(HashListLine &line, char c)
{
    if (line.nameLength < HashListLine::kMaxNameBytes)
        line.name[line.nameLength++] = c;
}

// A name cut at the bound must not end inside a UTF-8 sequence.
void endName(HashListLine &line, bool cut)
{
    if (!cut)
        return;
    // Steps back over continuation bytes (10xxxxxx), then the lead byte below. A name cut after
    // 0xE2 0x82 loses both and keeps 126 of its 128 bytes. A name ending in ASCII stays as it is.
    while (line.nameLength > 0 &&
           (static_cast<unsigned char>(line.name[line.nameLength - 1]) & 0xC0) == 0x80)
        --line.nameLength;
    if (line.nameLength > 0 && static_cast<unsigned char>(line.name[line.nameLength - 1]) >= 0xC0)
        --line.nameLength;
}

void setName(HashListLine &line, QByteArrayView name)
{
    for (char c : name)
        appendNameByte(line, c);
    endName(line, std::size_t(name.size()) > HashListLine::kMaxNameBytes);
}

// sha256sum writes a name holding a backslash, a newline or a carriage
// return with these escaped, and marks the line with a leading backslash.
bool setEscapedName(HashListLine &line, QByteArrayView name)
{
    // Counts bytes after unescaping, including those past the bound, because the cut must be
    // judged by the decoded length: 130 bytes of text with two escapes make 128 bytes and are not
    // cut.
    std::size_t decoded = 0;
    for (qsizetype i = 0; i < name.size(); ++i, ++decoded) {
        char c = name[i];
        if (c == '\\') {
            // Moves on to the escaped character; a backslash at the very end has none, which makes
            // the name invalid.
            if (++i == name.size())
                return false;
            switch (name[i]) {
            case '\\':
                c = '\\';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            default:
                return false;
            }
        }
        appendNameByte(line, c);
    }
    endName(line, decoded > HashListLine::kMaxNameBytes);
    return true;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The kind of an .hsb line's hash, told by its length: SHA-256 or SHA-1.
HashKind secureHashKindOf(QByteArrayView hex)
{
    // Any length other than 40 digits is taken for SHA-256, so a hash of a wrong length fails in
    // decodeHex and is reported as BadHash.
    return hex.size() == qsizetype(2 * digestBytesOf(HashKind::Sha1)) ? HashKind::Sha1
                                                                      : HashKind::Sha256;
}

// HASH:size:name, then at most the publisher's engine levels as numbers.
// The hash is MD5 in an .hdb list, SHA-256 or SHA-1 in an .hsb list.
HashListLine parseColonLine(HashListFormat format, QByteArrayView text)
{
    text = trimmed(text);
    const qsizetype first = text.indexOf(':');
    // The second search runs only if the first found a colon, so one test of `second` covers both
    // missing.
    const qsizetype second = first < 0 ? -1 : text.indexOf(':', first + 1);
    if (second < 0)
        return malformed(LineFault::BadLayout);
    HashListLine line;
    line.kind = HashListLine::Kind::Signature;
    line.hashKind =
        format == HashListFormat::Hdb ? HashKind::Md5 : secureHashKindOf(text.first(first));
    if (!decodeHex(text.first(first), line.digest.data(), line.digestBytes()))
        return malformed(LineFault::BadHash);
    const QByteArrayView size = text.sliced(first + 1, second - first - 1);
    if (size != QByteArrayView("*")) {
        line.size = parseDecimal(size);
        // An empty size field fails here too. Past this block, line.size is empty just when the
        // list gave "*".
        if (!line.size)
            return malformed(LineFault::BadSize);
        // A size of zero could match nothing but empty files, whatever the hash.
        if (*line.size == 0)
            return malformed(LineFault::EmptyContent);
    }
    const QByteArrayView rest = text.sliced(second + 1);
    const qsizetype nameEnd = rest.indexOf(':');
    const QByteArrayView name = nameEnd < 0 ? rest : rest.first(nameEnd);
    if (name.isEmpty())
        return malformed(LineFault::NoName);
    // In "HASH:1024:Name:73" the name ends at the third colon and "73" must be a number. A bare
    // colon after the name is refused as well.
    if (nameEnd >= 0 && !allNumbers(rest.sliced(nameEnd + 1)))
        return malformed(LineFault::BadLayout);
    // Needed just for "*": a signature with a size above zero cannot match an empty file, even
    // with the hash of empty content.
    if (!line.size && isEmptyContentDigest(line))
        return malformed(LineFault::EmptyContent);
    setName(line, name);
    return line;
}

// "HASH  name" (read as text) or "HASH *name" (read as binary).
HashListLine parseSha256SumLine(QByteArrayView text)
{
    const bool escaped = text.startsWith('\\');
    if (escaped)
        text = text.sliced(1);
    HashListLine line;
    line.kind = HashListLine::Kind::Signature;
    line.hashKind = HashKind::Sha256;
    if (text.size() < kSha256HexLength ||
        !decodeHex(text.first(kSha256HexLength), line.digest.data(), line.digestBytes()))
        return malformed(LineFault::BadHash);
    if (text.size() == kSha256HexLength)
        return malformed(LineFault::NoName);
    // A further hexadecimal digit means a longer hash, such as the 128 digits of a SHA-512, hence
    // BadHash; another character is a fault of layout. The two length checks above make this index
    // valid.
    if (text[kSha256HexLength] != ' ')
        return malformed(hexValue(text[kSha256HexLength]) >= 0 ? LineFault::BadHash
                                                               : LineFault::BadLayout);
    if (text.size() < kSha256HexLength + 2 ||
        (text[kSha256HexLength + 1] != ' ' && text[kSha256HexLength + 1] != '*'))
        return malformed(LineFault::BadLayout);
    const QByteArrayView name = text.sliced(kSha256HexLength + 2);
    if (name.isEmpty())
        return malformed(LineFault::NoName);
    if (!escaped)
        setName(line, name);
    else if (!setEscapedName(line, name))
        return malformed(LineFault::BadLayout);
    if (isEmptyContentDigest(line))
        return malformed(LineFault::EmptyContent);
    return line;
}

// Trims its own copy of the view, so the caller's text keeps its blanks for the parser.
bool isIgnored(QByteArrayView text)
{
    text = trimmed(text);
    return text.isEmpty() || text.front() == '#';
}

} // namespace

std::optional<HashListFormat> hashListFormatOf(QStringView fileName)
{
    if (fileName.endsWith(u".hsb", Qt::CaseInsensitive))
        return HashListFormat::Hsb;
    if (fileName.endsWith(u".hdb", Qt::CaseInsensitive))
        return HashListFormat::Hdb;
    if (fileName.endsWith(u".sha256", Qt::CaseInsensitive))
        return HashListFormat::Sha256Sum;
    return std::nullopt;
}

// Gives one kind per format. Lines of an .hsb list may hold SHA-1 too, so for a parsed line its
// own hashKind counts.
HashKind hashKindOf(HashListFormat format)
{
    return format == HashListFormat::Hdb ? HashKind::Md5 : HashKind::Sha256;
}

HashListLine HashListLine::parse(HashListFormat format, QByteArrayView text)
{
    // Comes before the length check, so that the CR does not count towards the bound.
    if (text.endsWith('\r'))
        text.chop(1);
    if (text.size() > kMaxLineBytes)
        return malformed(LineFault::TooLong);
    // A default HashListLine is of kind Ignored.
    if (isIgnored(text))
        return HashListLine{};
    switch (format) {
    case HashListFormat::Hsb:
    case HashListFormat::Hdb:
        return parseColonLine(format, text);
    case HashListFormat::Sha256Sum:
        return parseSha256SumLine(text);
    }
    return malformed(LineFault::BadLayout);
}

} // namespace brindle
