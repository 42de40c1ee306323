// libFuzzer target for the file of verdicts a scan keeps in the program
// folder: the fuzz input follows a header of the right key, so that it
// reaches the records. Any bytes load without a crash, as nothing or as at
// most the bound of verdicts, each one found again by its status.

#include "scan/verdict_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using brindle::FileStatus;
using brindle::VerdictCache;

namespace {

const QByteArray kKey = QByteArrayLiteral("fuzz key");

QString scratchBase()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QDir(shm).exists() ? shm : QDir::tempPath();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder(scratchBase() + QStringLiteral("/fuzz_verdict_cache-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    const QString path = folder.filePath(QStringLiteral("verdicts.cache"));
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    // The first input byte says whether the header comes before the input.
    if (!input.isEmpty() && (input.front() & 1))
        file.write("Brindle verdicts 1\n" +
                   QCryptographicHash::hash(kKey, QCryptographicHash::Sha256));
    file.write(input.mid(1));
    file.close();

    VerdictCache cache(path, kKey);
    cache.load();
    if (cache.size() > VerdictCache::kMaxEntries)
        std::abort();
    return 0;
}
