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

const QStringList &DefinitionReadCache::exclusionList()
{
    const FileStamp stamp =
        stampOf(m_database.databasePath(DefinitionDatabase::exclusionDatabaseName()));
    if (m_exclusionStamp != stamp) {
        // A missing or damaged database excludes nothing.
        m_database.readExclusionList(m_exclusionList);
        m_exclusionStamp = stamp;
    }
    return m_exclusionList;
}

const DefinitionTable &DefinitionReadCache::definitionTable()
{
    const FileStamp stamp =
        stampOf(m_database.databasePath(DefinitionDatabase::mainDatabaseName()));
    if (m_definitionStamp != stamp) {
        // A database that cannot be read leaves the table empty, and every
        // detail reads "Unknown".
        m_database.loadDefinitionTable(m_definitionTable);
        m_definitionStamp = stamp;
    }
    return m_definitionTable;
}

} // namespace brindle
