#pragma once

#include "definitions/jet_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace brindle {

// Writes Jet 4 ".mdb" files that hold tables of text columns.
//
// The file has what readers of the format need and no more: the definition
// page with the (optional) database password, the MSysObjects catalog, one
// definition page per table, data pages filled in row order, and the usage
// maps that list each table's pages. There are no indexes, so the rows are
// read back in the order they were given.
class JetWriter {
public:
    static constexpr int kMaxTextLength = 255; // UTF-16 units per value, as Jet's Text type
    static constexpr int kMaxNameLength = 64;  // table and column names
    static constexpr int kMaxColumns = 64;

    // The whole file, stamped with `created` as its creation date; empty, with
    // *error, when the tables cannot be stored. The same tables, password and
    // date always give the same bytes.
    static QByteArray build(const QList<JetTable> &tables, const QString &password,
                            const QDateTime &created, QString *error = nullptr);
    // build() and write the result atomically to filePath.
    static bool write(const QString &filePath, const QList<JetTable> &tables,
                      const QString &password, const QDateTime &created, QString *error = nullptr);

    // The same, stamped with fixedCreationDate(): for files whose creation
    // date matters to nobody, such as test fixtures.
    static QByteArray build(const QList<JetTable> &tables, const QString &password,
                            QString *error = nullptr);
    static bool write(const QString &filePath, const QList<JetTable> &tables,
                      const QString &password, QString *error = nullptr);

    // 1 January 2000, midnight.
    static QDateTime fixedCreationDate();
};

} // namespace brindle
