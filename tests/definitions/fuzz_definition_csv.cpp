// libFuzzer target for the definition CSV that brindle-defs turns into a
// database: any bytes are parsed or refused without a crash; parsed records
// written out again parse back the same; and a table the writer accepts reads
// back from the written file with the same columns and rows.

#include "definitions/csv_codec.h"
#include "definitions/jet_database.h"
#include "definitions/jet_writer.h"

#include <cstdint>
#include <cstdlib>

using brindle::CsvCodec;

namespace {

void checkRewrite(const QList<QStringList> &records)
{
    QByteArray text;
    for (const QStringList &record : records)
        text += CsvCodec::formatRecord(record);
    QList<QStringList> again;
    if (!CsvCodec::parse(text, again) || again != records)
        std::abort();
}

QList<QStringList> readBack(const brindle::JetDatabase &database, const QString &table,
                            const QStringList &columns)
{
    QList<QStringList> rows;
    QString error;
    QStringList names;
    if (!database.columnNames(table, names, &error) || names != columns)
        std::abort();
    const bool read = database.readRows(
        table, columns,
        [&rows](const QStringList &values) {
            rows.append(values);
            return true;
        },
        &error);
    if (!read)
        std::abort();
    return rows;
}

void checkDatabase(QList<QStringList> records)
{
    if (records.isEmpty())
        return;
    brindle::JetTable table;
    table.name = QStringLiteral("VirusList");
    table.columns = records.takeFirst();
    table.rows = std::move(records);
    const QByteArray file = brindle::JetWriter::build({table}, QString());
    if (file.isEmpty())
        return; // refused, with a message: too many columns, a text too long...
    QString error;
    const auto database =
        brindle::JetDatabase::fromBytes(file, QStringLiteral("fuzz.mdb"), QString(), &error);
    if (!database || database->tableNames() != QStringList{table.name})
        std::abort();
    if (readBack(*database, table.name, table.columns) != table.rows)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QList<QStringList> records;
    QString error;
    if (!CsvCodec::parse(bytes, records, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    checkRewrite(records);
    checkDatabase(std::move(records));
    return 0;
}
