#include "platform/path_json.h"

#include <QStringDecoder>

namespace brindle {

void putFileSystemText(QJsonObject &object, const QString &key, const QByteArray &bytes)
{
    // A byte order mark at the start is part of the name, not to be dropped.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        object.insert(key, text);
        return;
    }
    object.insert(key, QJsonValue::Null);
    object.insert(key + QStringLiteral("_base64"), QString::fromLatin1(bytes.toBase64()));
}

} // namespace brindle
