#include "update/minisign_encoding.h"

#include <QStringDecoder>

#include <sodium.h>

namespace brindle::minisign {

QString keyIdText(const KeyId &id)
{
    quint64 value = 0;
    for (auto byte = id.rbegin(); byte != id.rend(); ++byte)
        value = (value << 8) | *byte;
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

std::optional<QByteArray> decodeBase64(QByteArrayView text, qsizetype size)
{
    // Four characters carry three bytes; anything longer than the padded
    // form of `size` bytes cannot be right and is not decoded at all.
    const qsizetype encodedSize = (size + 2) / 3 * 4;
    if (text.size() != encodedSize || sodium_init() < 0)
        return std::nullopt;
    QByteArray bytes(size + 3, Qt::Uninitialized);
    size_t decoded = 0;
    const char *end = nullptr;
    const int result = sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()),
                                         size_t(bytes.size()), text.data(), size_t(text.size()),
                                         nullptr, &decoded, &end, sodium_base64_VARIANT_ORIGINAL);
    if (result != 0 || end != text.data() + text.size() || decoded != size_t(size))
        return std::nullopt;
    bytes.truncate(size);
    return bytes;
}

QList<TextLine> splitLines(QByteArrayView text, qsizetype maxLines)
{
    QList<TextLine> lines;
    qsizetype start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        const qsizetype newline = text.indexOf('\n', start);
        const bool ended = newline >= 0;
        QByteArrayView line = text.sliced(start, (ended ? newline : text.size()) - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append({line, ended});
        start = ended ? newline + 1 : text.size();
    }
    return lines;
}

bool isPrintableUtf8(QByteArrayView text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return false;
    for (const QChar c : decoded) {
        const char16_t unit = c.unicode();
        if (unit == u'\t')
            continue;
        if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f))
            return false;
    }
    return true;
}

} // namespace brindle::minisign
