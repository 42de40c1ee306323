#pragma once

#include "definitions/jet_table.h"

#include <QList>
#include <QString>

namespace brindle::jet {

// Whether the writer can store these tables under this password: usable and
// distinct table and column names, 1 to JetWriter::kMaxColumns columns, rows
// as wide as their table and texts no longer than JetWriter::kMaxTextLength.
// False, with *error saying what is wrong, otherwise.
bool checkTables(const QList<JetTable> &tables, const QString &password, QString *error);

// A name as the writer's messages show it: in double quotes.
QString quoted(const QString &text);

} // namespace brindle::jet
