#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace brindle::minisign {

// The eight random bytes that name a minisign key pair; every signature
// carries the id of the key that made it.
using KeyId = std::array<unsigned char, 8>;

// The id as minisign prints it: the bytes read as a little-endian number,
// in 16 upper-case hexadecimal digits.
QString keyIdText(const KeyId &id);

// Standard padded base64 (libsodium's decoder) that decodes to exactly
// `size` bytes; nullopt for anything else, stray characters included.
std::optional<QByteArray> decodeBase64(QByteArrayView text, qsizetype size);

// The lines of a minisign text file as minisign reads them: each ends at a
// line feed, and one carriage return before it is dropped. `endedByNewline`
// tells whether a line feed ended the line (the last line may lack one).
struct TextLine {
    QByteArrayView text;
    bool endedByNewline = false;
};
QList<TextLine> splitLines(QByteArrayView text, qsizetype maxLines);

// minisign's rule for the text of a trusted comment: valid UTF-8 without
// control characters, tabs allowed.
bool isPrintableUtf8(QByteArrayView text);

} // namespace brindle::minisign
