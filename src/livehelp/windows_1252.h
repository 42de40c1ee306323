#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brindle {

// The chat's single-byte text: Windows-1252 both ways. Every byte decodes to
// one character (the five bytes the code page leaves undefined map to the C1
// controls of the same value, as Windows does); a character the code page
// cannot hold is sent as "?".
class Windows1252 {
public:
    static QString decode(QByteArrayView bytes);
    static QByteArray encode(const QString &text);
};

} // namespace brindle
