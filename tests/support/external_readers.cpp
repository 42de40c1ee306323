#include "support/external_readers.h"

#include "definitions/csv_codec.h"
#include "support/event_deadline.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace brindle::test {

namespace {

QString jsFolder()
{
    return QDir(qEnvironmentVariable("BRINDLE_SOURCE_DIR")).filePath(QStringLiteral("tests/js"));
}

std::optional<QByteArray>
run(const QString &program, const QStringList &arguments, QString *error,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(brindle::test::deadlineMs(120000)) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") +
                 QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QStringList toStrings(const QJsonArray &array)
{
    QStringList strings;
    for (const QJsonValue &value : array)
        strings.append(value.isNull() ? QString() : value.toVariant().toString());
    return strings;
}

} // namespace

std::optional<ExternalReaders::Table>
ExternalReaders::mdbExport(const QString &file, const QString &table, QString *error)
{
    const auto output = run(QStringLiteral("mdb-export"), {file, table}, error);
    if (!output)
        return std::nullopt;
    QList<QStringList> records;
    if (!CsvCodec::parse(*output, records, error) || records.isEmpty())
        return std::nullopt;
    Table result;
    result.columns = records.takeFirst();
    result.rows = std::move(records);
    return result;
}

std::optional<QStringList> ExternalReaders::mdbTables(const QString &file, QString *error)
{
    const auto output = run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file}, error);
    if (!output)
        return std::nullopt;
    return QString::fromUtf8(*output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ExternalReaders::mdbReaderAvailable()
{
    return QDir(jsFolder()).exists(QStringLiteral("node_modules/mdb-reader"));
}

std::optional<ExternalReaders::Table>
ExternalReaders::mdbReader(const QString &file, const QString &table, const QString &password,
                           QString *storedPassword, QString *error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRINDLE_DB_PASSWORD"), password);
    const auto output =
        run(QStringLiteral("node"),
            {QDir(jsFolder()).filePath(QStringLiteral("read-table.mjs")), file, table}, error,
            environment);
    if (!output)
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(*output).object();
    Table result;
    result.columns = toStrings(json.value(QStringLiteral("columns")).toArray());
    const QJsonArray rows = json.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &row : rows)
        result.rows.append(toStrings(row.toArray()));
    if (storedPassword)
        *storedPassword = json.value(QStringLiteral("password")).toString();
    return result;
}

} // namespace brindle::test
