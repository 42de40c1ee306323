#pragma once

#include "definitions/definition_database.h"
#include "definitions/definition_table.h"

#include <QStringList>

#include <optional>

namespace brindle {

// What the scans read of the databases for every location, the Active Agent
// every second: the exclusion list and the definitions table. Each is read
// again only when its database file changed (another file in its place, or
// its size or times), so that an unchanged database costs one status call
// instead of opening and reading the whole file.
class DefinitionReadCache {
public:
    explicit DefinitionReadCache(const DefinitionDatabase &database);

    // As DefinitionDatabase::readExclusionList: empty when it cannot be read.
    const QStringList &exclusionList();
    // As DefinitionDatabase::loadDefinitionTable: empty when it cannot be read.
    const DefinitionTable &definitionTable();

private:
    // Who the file is and when it last changed; all zero when it is missing.
    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    static FileStamp stampOf(const QString &path);
    // Reads `value` again through `read` when the database `fileName` is no
    // longer as `stamp` says.
    template <typename Value, typename Read>
    const Value &freshFrom(const QString &fileName, std::optional<FileStamp> &stamp, Value &value,
                           Read &&read) const;

    const DefinitionDatabase &m_database;
    std::optional<FileStamp> m_exclusionStamp;
    QStringList m_exclusionList;
    std::optional<FileStamp> m_definitionStamp;
    DefinitionTable m_definitionTable;
};

} // namespace brindle
