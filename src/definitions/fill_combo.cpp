#include "definitions/fill_combo.h"

#include "definitions/jet_database.h"

namespace brindle {

bool FillCombo(QStringList &target, const JetDatabase &database, const QString &table,
               const QString &column, QString *error)
{
    return database.readColumn(table, column, target, error);
}

} // namespace brindle
