// libFuzzer target for settings files on disk, lists above all (the ignore
// list, the scan list and the blacklists are list files). Any bytes in a file
// are read without a crash; what a list read gives can always be written and
// reads back the same, and so can a value, unless it holds what a value file
// cannot (a double quote or a line break), in which case the write is refused
// and the file is left as it was.

#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using brindle::SettingsStore;

namespace {

const QString kFileName = QStringLiteral("AntiIgnore.txt");

// tmpfs when there is one: every write goes through a synced temporary file.
QString scratchBase()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QDir(shm).exists() ? shm : QDir::tempPath();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

bool valueFileCanHold(const QString &value)
{
    return !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\r')) &&
           !value.contains(QLatin1Char('\n'));
}

void checkList(SettingsStore &store, const QByteArray &bytes)
{
    putFile(store.filePath(kFileName), bytes);
    const QStringList entries = store.readList(kFileName);
    if (!store.writeList(kFileName, entries) || store.readList(kFileName) != entries)
        std::abort();
}

void checkValue(SettingsStore &store, const QByteArray &bytes)
{
    putFile(store.filePath(kFileName), bytes);
    const std::optional<QString> value = store.readValue(kFileName);
    if (!value)
        return;
    const bool storable = valueFileCanHold(*value);
    if (store.writeValue(kFileName, *value) != storable)
        std::abort();
    if (storable ? store.readValue(kFileName) != value : store.readAll(kFileName) != bytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder(scratchBase() + QStringLiteral("/fuzz_settings_lists-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    SettingsStore store(folder.path());
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkList(store, bytes);
    checkValue(store, bytes);
    return 0;
}
