#include "definitions/jet_table_check.h"

#include "definitions/failure.h"
#include "definitions/jet_header.h"
#include "definitions/jet_writer.h"

#include <QSet>

#include <algorithm>

namespace brindle::jet {

namespace {

// Names are read back through libmdb, which decodes them as UCS-2: a
// character outside the Basic Multilingual Plane (a surrogate pair) would
// come back as "??", so such a name is refused rather than written.
bool validName(const QString &name)
{
    return !name.trimmed().isEmpty() && name.size() <= JetWriter::kMaxNameLength &&
           std::none_of(name.cbegin(), name.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.isSurrogate(); });
}

} // namespace

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool checkTables(const QList<JetTable> &tables, const QString &password, QString *error)
{
    if (password.size() > JetHeader::kMaxPasswordLength)
        return failWith(error, QStringLiteral("a database password has at most %1 characters")
                                   .arg(JetHeader::kMaxPasswordLength));
    QSet<QString> tableNames;
    for (const JetTable &table : tables) {
        if (!validName(table.name))
            return failWith(
                error, QStringLiteral("%1 is not a usable table name").arg(quoted(table.name)));
        if (table.name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive))
            return failWith(error, QStringLiteral("table names starting with MSys are reserved"));
        if (tableNames.contains(table.name.toCaseFolded()))
            return failWith(error,
                            QStringLiteral("table %1 appears twice").arg(quoted(table.name)));
        tableNames.insert(table.name.toCaseFolded());
        if (table.columns.isEmpty() || table.columns.size() > JetWriter::kMaxColumns)
            return failWith(error, QStringLiteral("table %1 needs 1 to %2 columns")
                                       .arg(quoted(table.name))
                                       .arg(JetWriter::kMaxColumns));
        QSet<QString> columnNames;
        for (const QString &column : table.columns) {
            if (!validName(column) || columnNames.contains(column.toCaseFolded()))
                return failWith(
                    error, QStringLiteral(
                               "table %1: column name %2 is empty, too long, repeated or holds a "
                               "character outside the Basic Multilingual Plane")
                               .arg(quoted(table.name), quoted(column)));
            columnNames.insert(column.toCaseFolded());
        }
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const QStringList &row = table.rows[r];
            if (row.size() != table.columns.size())
                return failWith(error, QStringLiteral("table %1, row %2: %3 values for %4 columns")
                                           .arg(quoted(table.name))
                                           .arg(r + 1)
                                           .arg(row.size())
                                           .arg(table.columns.size()));
            for (const QString &value : row) {
                if (value.size() > JetWriter::kMaxTextLength)
                    return failWith(
                        error,
                        QStringLiteral("table %1, row %2: a text is longer than %3 characters")
                            .arg(quoted(table.name))
                            .arg(r + 1)
                            .arg(JetWriter::kMaxTextLength));
            }
        }
    }
    return true;
}

} // namespace brindle::jet
