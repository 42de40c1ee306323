#include "firewall/blacklist_file.h"

#include <QCoreApplication>
#include <QFile>

namespace brindle {

QStringList BlacklistFile::parse(QByteArrayView bytes)
{
    QStringList entries;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (bytes[at] != '\r')
            continue;
        entries.append(QString::fromUtf8(bytes.sliced(start, at - start)));
        if (at + 1 < size && bytes[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < size)
        entries.append(QString::fromUtf8(bytes.sliced(start)));
    return entries;
}

BlacklistFile::Contents BlacklistFile::read(const QString &filePath)
{
    Contents contents;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problem = file.errorString();
        return contents;
    }
    if (file.size() > kMaximumSize) {
        contents.problem = QStringLiteral("the file is larger than %1 MB").arg(kMaximumSize >> 20);
        return contents;
    }
    // Read at most one byte past the limit, in case the file grows meanwhile.
    const QByteArray bytes = file.read(kMaximumSize + 1);
    if (bytes.size() > kMaximumSize) {
        contents.problem = QStringLiteral("the file is larger than %1 MB").arg(kMaximumSize >> 20);
        return contents;
    }
    if (file.error() != QFileDevice::NoError) {
        contents.problem = file.errorString();
        return contents;
    }
    contents.ok = true;
    contents.entries = parse(bytes);
    return contents;
}

} // namespace brindle
