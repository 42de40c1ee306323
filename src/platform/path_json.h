#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace brindle {

// A file system's bytes (a path, a file name) in a JSON object the way every
// tool of ours writes them: under `key` as text when they are UTF-8, else
// null there and the exact bytes in base64 under `key` + "_base64", so that
// no reader mistakes a lossy text for the real name.
void putFileSystemText(QJsonObject &object, const QString &key, const QByteArray &bytes);

} // namespace brindle
