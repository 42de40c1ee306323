#include "definitions/definition_read_cache.h"

#include <QFile>

#include <sys/stat.h>

namespace brindle {

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

} // namespace

DefinitionReadCache::DefinitionReadCache(const DefinitionDatabase &database) : m_database(database)
{
}

DefinitionReadCache::FileStamp DefinitionReadCache::stampOf(const QString &path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                     nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

template <typename Value, typename Read>
const Value &DefinitionReadCache::freshFrom(const QString &fileName,
                                            std::optional<FileStamp> &stamp, Value &value,
                                            Read &&read) const
{
    const FileStamp now = stampOf(m_database.databasePath(fileName));
    if (stamp != now) {
        read(value);
        stamp = now;
    }
    return value;
}

const QStringList &DefinitionReadCache::exclusionList()
{
    // A missing or damaged database excludes nothing.
    return freshFrom(DefinitionDatabase::exclusionDatabaseName(), m_exclusionStamp, m_exclusionList,
                     [this](QStringList &list) { m_database.readExclusionList(list); });
}

const DefinitionTable &DefinitionReadCache::definitionTable()
{
    // A database that cannot be read leaves the table empty, and every detail
    // reads "Unknown".
    return freshFrom(DefinitionDatabase::mainDatabaseName(), m_definitionStamp, m_definitionTable,
                     [this](DefinitionTable &table) { m_database.loadDefinitionTable(table); });
}

} // namespace brindle
