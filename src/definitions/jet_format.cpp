#include "definitions/jet_format.h"

#include <QtEndian>

namespace brindle::jet {

namespace {

constexpr char kOneByteMarker[] = "\xff\xfe";

void appendUtf16Unit(QByteArray &bytes, char16_t unit)
{
    char pair[2];
    qToLittleEndian<quint16>(unit, pair);
    bytes.append(pair, 2);
}

} // namespace

QByteArray encodeUtf16(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text)
        appendUtf16Unit(bytes, c.unicode());
    return bytes;
}

// A character whose low byte is zero cannot be written inside a two-byte run
// (the zero would end the run), so such texts stay plain UTF-16.
QByteArray encodeText(const QString &text)
{
    if (text.isEmpty())
        return {};
    for (const QChar c : text) {
        if ((c.unicode() & 0xff) == 0)
            return encodeUtf16(text);
    }
    QByteArray bytes(kOneByteMarker, 2);
    bool oneByteRun = true;
    for (const QChar c : text) {
        const bool fitsOneByte = c.unicode() < 0x100;
        if (fitsOneByte != oneByteRun) {
            bytes.append('\0');
            oneByteRun = fitsOneByte;
        }
        if (fitsOneByte)
            bytes.append(static_cast<char>(c.unicode()));
        else
            appendUtf16Unit(bytes, c.unicode());
    }
    return bytes;
}

// Decoded here rather than by libmdb, whose conversion treats the text as
// UCS-2 and loses characters outside the Basic Multilingual Plane.
QString decodeText(QByteArrayView bytes)
{
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<quint8>(bytes.at(i)); };
    const qsizetype length = bytes.size();
    QString text;
    if (bytes.startsWith(QByteArrayView(kOneByteMarker, 2))) {
        text.reserve(length - 2);
        bool oneByteRun = true;
        for (qsizetype i = 2; i < length;) {
            if (byteAt(i) == 0) {
                oneByteRun = !oneByteRun;
                ++i;
            } else if (oneByteRun) {
                text.append(QChar(static_cast<char16_t>(byteAt(i))));
                ++i;
            } else if (i + 1 < length) {
                text.append(QChar(static_cast<char16_t>(byteAt(i) | (byteAt(i + 1) << 8))));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    text.reserve(length / 2);
    for (qsizetype i = 0; i + 1 < length; i += 2)
        text.append(QChar(static_cast<char16_t>(byteAt(i) | (byteAt(i + 1) << 8))));
    return text;
}

double oleDate(const QDateTime &dateTime)
{
    constexpr double kMsecsPerDay = 86400000.0;
    static const QDate kOleEpoch(1899, 12, 30);
    const auto days = static_cast<double>(kOleEpoch.daysTo(dateTime.date()));
    const double dayFraction = dateTime.time().msecsSinceStartOfDay() / kMsecsPerDay;
    return days >= 0 ? days + dayFraction : days - dayFraction;
}

} // namespace brindle::jet
