// libFuzzer target: any bytes handed to the Jet reader are either refused
// with a message or read to the end, never a crash.
// Start it from files from brindle-defs (without a password, so that mutated
// files get past the password check).

#include "definitions/jet_database.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray contents(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    const auto database = brindle::JetDatabase::fromBytes(
        std::move(contents), QStringLiteral("fuzz.mdb"), QString(), &error);
    if (!database)
        return 0;
    const QStringList tables = database->tableNames();
    for (const QString &table : tables) {
        QStringList columns;
        if (!database->columnNames(table, columns, &error))
            continue;
        qsizetype characters = 0;
        database->readRows(
            table, columns,
            [&characters](const QStringList &values) {
                for (const QString &value : values)
                    characters += value.size();
                return true;
            },
            &error);
    }
    return 0;
}
