#include "results/instance.h"

#include <QByteArrayView>

namespace brindle {

namespace {

void appendEscaped(QString &text, unsigned char byte)
{
    text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// The length of the valid UTF-8 sequence at `at`, or 0 when there is none.
qsizetype utf8SequenceLength(const QByteArray &bytes, qsizetype at)
{
    const auto lead = static_cast<unsigned char>(bytes.at(at));
    const qsizetype length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    if (lead >= 0x80 && lead < 0xc2)
        return 0;
    if (at + length > bytes.size())
        return 0;
    return QByteArrayView(bytes.constData() + at, length).isValidUtf8() ? length : 0;
}

} // namespace

QString readablePath(const QByteArray &rawPath)
{
    QString text;
    text.reserve(rawPath.size());
    for (qsizetype at = 0; at < rawPath.size();) {
        const auto byte = static_cast<unsigned char>(rawPath.at(at));
        if (byte < 0x20 || byte == 0x7f) {
            appendEscaped(text, byte);
            ++at;
            continue;
        }
        const qsizetype length = utf8SequenceLength(rawPath, at);
        if (length == 0) {
            appendEscaped(text, byte);
            ++at;
            continue;
        }
        text += QString::fromUtf8(rawPath.constData() + at, length);
        at += length;
    }
    return text;
}

} // namespace brindle
