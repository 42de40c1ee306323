#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

class JetDatabase;

// Empties `target`, then appends the named column's text of every row of
// `table`, in row order (duplicates kept, a null value as empty text).
// Table and column are found without regard to case. False, with *error and
// `target` empty, when the table or column is missing or the table is damaged.
bool fillColumn(QStringList &target, const JetDatabase &database, const QString &table,
                const QString &column, QString *error = nullptr);

} // namespace brindle
