#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace brindle {

// File names are bytes, and need not be UTF-8; Qt's own conversions
// (QFile::decodeName, the command line's arguments) turn every byte that is
// not UTF-8 into U+FFFD, after which the file can no longer be reached. A path
// held as text goes through these two instead: valid UTF-8 decodes as usual,
// and every byte of a sequence that is not UTF-8 becomes the lone surrogate
// U+DC80 to U+DCFF that stands for it (a decoder never makes lone surrogates
// of real text, so nothing else is mistaken for one), and comes back as that
// byte. A scan location, a stored location file and a drive root keep their
// bytes this way.
namespace path_text {

QString fromBytes(QByteArrayView bytes);
QByteArray toBytes(QStringView text);
// The text for a reader: each byte that is not UTF-8 shown as U+FFFD.
QString forDisplay(QStringView text);

} // namespace path_text

} // namespace brindle
