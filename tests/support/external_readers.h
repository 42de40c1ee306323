#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle::test {

// The readers our Jet files must satisfy besides our own: mdbtools'
// mdb-export and mdb-tables, and the npm package mdb-reader run by Node.js.
class ExternalReaders {
public:
    struct Table {
        QStringList columns;
        QList<QStringList> rows;
    };

    // Header and rows as mdb-export prints them; nullopt with *error when it fails.
    static std::optional<Table> mdbExport(const QString &file, const QString &table,
                                          QString *error);
    // The user tables mdb-tables lists.
    static std::optional<QStringList> mdbTables(const QString &file, QString *error);

    // True when tests/js has its node_modules (scripts/test.sh installs them).
    static bool mdbReaderAvailable();
    // The table as mdb-reader reads it, and the password it finds in the file.
    static std::optional<Table> mdbReader(const QString &file, const QString &table,
                                          const QString &password, QString *storedPassword,
                                          QString *error);
};

} // namespace brindle::test
