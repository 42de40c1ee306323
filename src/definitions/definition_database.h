#pragma once

#include "definitions/definition_table.h"
#include "definitions/problem_detail.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace brindle {

// The three definition databases of the program folder, all Jet 4 files
// protected by the same database password:
//   "DatabaseMain12.mdb"  table Table1, the known-bad file names and their details
//   "RegBase.mdb"         table table1, column regcode, the registry codes
//   "badname.mdb"         table badname, column field1, the exclusion texts
// Every operation opens the file, reads what it needs and closes it again.
// Rows keep the database's order; duplicates stay.
class DefinitionDatabase {
public:
    static QString mainDatabaseName();      // "DatabaseMain12.mdb"
    static QString registryDatabaseName();  // "RegBase.mdb"
    static QString exclusionDatabaseName(); // "badname.mdb"

    DefinitionDatabase(QString programFolder, QString password);

    // Each load returns false and fills *error (a message fit for the user,
    // never the password) when the file is missing, damaged or the password
    // is wrong; `out` is then empty.
    bool loadDefinitionList(QStringList &out, QString *error = nullptr) const; // DatabaseMain12.mdb
    bool loadRegistryCodeList(QStringList &out, QString *error = nullptr) const; // RegBase.mdb
    bool readExclusionList(QStringList &out, QString *error = nullptr) const;    // badname.mdb

    // The DefinitionList of a definitions file held in memory, such as a
    // download to check before it replaces DatabaseMain12.mdb.
    static bool loadDefinitionListFrom(const QByteArray &contents, const QString &password,
                                       QStringList &out, QString *error = nullptr);
    // The same with this folder's database password.
    bool loadDefinitionListFrom(const QByteArray &contents, QStringList &out,
                                QString *error = nullptr) const;

    // Detail of one detected name: the first row whose VirusList equals it
    // without regard to case, "Unknown" for what is missing or empty.
    ProblemDetail lookupDetail(const QString &fileName) const;
    // All rows of the definitions table at once, for looking up many names.
    bool loadDefinitionTable(DefinitionTable &out, QString *error = nullptr) const;

    // Last-modified time of DatabaseMain12.mdb; invalid when it is missing.
    QDateTime definitionsDate() const;

    // The figures of the main window: D = definitions + 10000 and
    // P = definitions + registry codes + 9000.
    static qint64 definitionFigure(qint64 definitionCount);
    static qint64 protectionFigure(qint64 definitionCount, qint64 registryCodeCount);

    // The database file of that name in the program folder, found as every
    // program file is (ProgramFile::resolve).
    QString databasePath(const QString &fileName) const;

private:
    bool loadColumn(const QString &fileName, const QString &table, const QString &column,
                    QStringList &out, QString *error) const;

    QString m_programFolder;
    QString m_password;
};

} // namespace brindle
