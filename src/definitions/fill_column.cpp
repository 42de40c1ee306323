#include "definitions/fill_column.h"

#include "definitions/jet_database.h"

namespace brindle {

bool fillColumn(QStringList &target, const JetDatabase &database, const QString &table,
                const QString &column, QString *error)
{
    return database.readColumn(table, column, target, error);
}

} // namespace brindle
