#include "definitions/definition_database.h"

#include "core/program_file.h"
#include "definitions/fill_column.h"
#include "definitions/jet_database.h"

#include <QFileInfo>

namespace brindle {

namespace {

const QString kDefinitionsTable = QStringLiteral("Table1");
const QString kDefinitionsColumn = QStringLiteral("viruslist");
const QStringList kDetailColumns = {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                                    QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                                    QStringLiteral("Description")};

ProblemDetail detailFromRow(const QStringList &values)
{
    return ProblemDetail{values.at(0), values.at(1), values.at(2), values.at(3), values.at(4)};
}

} // namespace

QString DefinitionDatabase::mainDatabaseName()
{
    return QStringLiteral("DatabaseMain12.mdb");
}

QString DefinitionDatabase::registryDatabaseName()
{
    return QStringLiteral("RegBase.mdb");
}

QString DefinitionDatabase::exclusionDatabaseName()
{
    return QStringLiteral("badname.mdb");
}

DefinitionDatabase::DefinitionDatabase(QString programFolder, QString password)
    : m_programFolder(std::move(programFolder)), m_password(std::move(password))
{
}

QString DefinitionDatabase::databasePath(const QString &fileName) const
{
    return ProgramFile::resolve(m_programFolder, fileName);
}

bool DefinitionDatabase::loadColumn(const QString &fileName, const QString &table,
                                    const QString &column, QStringList &out, QString *error) const
{
    out.clear();
    const auto database = JetDatabase::open(databasePath(fileName), m_password, error);
    return database && fillColumn(out, *database, table, column, error);
}

bool DefinitionDatabase::loadDefinitionList(QStringList &out, QString *error) const
{
    return loadColumn(mainDatabaseName(), QStringLiteral("table1"), kDefinitionsColumn, out, error);
}

bool DefinitionDatabase::loadDefinitionListFrom(const QByteArray &contents, const QString &password,
                                                QStringList &out, QString *error)
{
    out.clear();
    const auto database = JetDatabase::fromBytes(contents, mainDatabaseName(), password, error);
    return database && fillColumn(out, *database, kDefinitionsTable, kDefinitionsColumn, error);
}

bool DefinitionDatabase::loadDefinitionListFrom(const QByteArray &contents, QStringList &out,
                                                QString *error) const
{
    return loadDefinitionListFrom(contents, m_password, out, error);
}

bool DefinitionDatabase::loadRegistryCodeList(QStringList &out, QString *error) const
{
    return loadColumn(registryDatabaseName(), QStringLiteral("table1"), QStringLiteral("regcode"),
                      out, error);
}

bool DefinitionDatabase::readExclusionList(QStringList &out, QString *error) const
{
    return loadColumn(exclusionDatabaseName(), QStringLiteral("badname"), QStringLiteral("field1"),
                      out, error);
}

ProblemDetail DefinitionDatabase::lookupDetail(const QString &fileName) const
{
    DefinitionTable firstMatch;
    if (const auto database = JetDatabase::open(databasePath(mainDatabaseName()), m_password)) {
        database->readRows(kDefinitionsTable, kDetailColumns, [&](const QStringList &values) {
            if (values.at(0).compare(fileName, Qt::CaseInsensitive) != 0)
                return true;
            firstMatch.append(detailFromRow(values));
            return false;
        });
    }
    return firstMatch.detailFor(fileName);
}

bool DefinitionDatabase::loadDefinitionTable(DefinitionTable &out, QString *error) const
{
    out = DefinitionTable();
    const auto database = JetDatabase::open(databasePath(mainDatabaseName()), m_password, error);
    if (!database)
        return false;
    DefinitionTable table;
    const bool ok = database->readRows(
        kDefinitionsTable, kDetailColumns,
        [&table](const QStringList &values) {
            table.append(detailFromRow(values));
            return true;
        },
        error);
    if (ok)
        out = std::move(table);
    return ok;
}

QDateTime DefinitionDatabase::definitionsDate() const
{
    const QFileInfo info(databasePath(mainDatabaseName()));
    return info.exists() ? info.lastModified() : QDateTime();
}

qint64 DefinitionDatabase::definitionFigure(qint64 definitionCount)
{
    return definitionCount + 10000;
}

qint64 DefinitionDatabase::protectionFigure(qint64 definitionCount, qint64 registryCodeCount)
{
    return definitionCount + registryCodeCount + 9000;
}

} // namespace brindle
