// libFuzzer target for the hive file reader and editor: any bytes are read
// without a crash or a hang; removing a listed key takes away that key and
// nothing else that the listing shows.

#include "platform/linux/wine_hive_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using brindle::WineHiveFile;

namespace {

QStringList withoutName(QStringList names, const QString &removed)
{
    names.removeIf(
        [&](const QString &name) { return name.compare(removed, Qt::CaseInsensitive) == 0; });
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<QStringList> path = WineHiveFile::sectionPath(bytes)) {
        for (const QString &name : *path) {
            if (name.isEmpty())
                std::abort();
        }
    }

    const QString hive = folder.filePath(QStringLiteral("system.reg"));
    {
        QFile file(hive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }
    const WineHiveFile::SubKeyListing before = WineHiveFile::readSubKeys(hive);
    if (!before.ok || before.subKeys.isEmpty())
        return 0;
    const QString removed = before.subKeys.first();
    if (WineHiveFile::removeKey(hive, {removed}).result != WineHiveFile::Removal::Removed)
        std::abort(); // it was listed, so it has a section to remove
    const WineHiveFile::SubKeyListing after = WineHiveFile::readSubKeys(hive);
    if (!after.ok || after.subKeys != withoutName(before.subKeys, removed))
        std::abort();
    return 0;
}
