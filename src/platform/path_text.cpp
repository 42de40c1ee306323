#include "platform/path_text.h"

namespace brindle::path_text {

namespace {

constexpr char16_t kFirstEscape = 0xdc80;
constexpr char16_t kLastEscape = 0xdcff;

bool isEscape(char16_t c)
{
    return c >= kFirstEscape && c <= kLastEscape;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when
// there is none (overlong forms, surrogates and values past U+10FFFF are not
// valid).
qsizetype validSequenceLength(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    }
    return length;
}

} // namespace

QString fromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype run = pos;
        qsizetype length = 0;
        while (run < bytes.size() && (length = validSequenceLength(bytes.sliced(run))) > 0)
            run += length;
        text += QString::fromUtf8(bytes.sliced(pos, run - pos));
        if (run < bytes.size()) {
            text += QChar(char16_t(kFirstEscape + (static_cast<unsigned char>(bytes[run]) - 0x80)));
            ++run;
        }
        pos = run;
    }
    return text;
}

QByteArray toBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype run = pos;
        while (run < text.size() && !isEscape(text[run].unicode()))
            ++run;
        bytes += text.sliced(pos, run - pos).toUtf8();
        if (run < text.size()) {
            bytes += char(0x80 + (text[run].unicode() - kFirstEscape));
            ++run;
        }
        pos = run;
    }
    return bytes;
}

QString forDisplay(QStringView text)
{
    QString shown = text.toString();
    for (QChar &c : shown) {
        if (isEscape(c.unicode()))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace brindle::path_text
