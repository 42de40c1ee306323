// The databases the build lays into the program folder: they open with the
// installation's password setting and hold a usable starter set.

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace brindle;

// Opens the databases of a built program folder with the password from the source tree's settings
// and checks that their contents are usable, not just readable. The two folders come from
// environment variables, so the build must have run and the variables must be set. initTestCase()
// reads folder and password once; each test then opens its own DefinitionDatabase on them and
// changes nothing in the folder.
class TestDefaultDatabases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void definitionsAreComplete();
    void exclusionsKeepPseudoFileSystemsAndTheProgramOut();
    void registryCodes();

private:
    QString m_programFolder;
    QString m_password;
};

void TestDefaultDatabases::initTestCase()
{
    m_programFolder = qEnvironmentVariable("BRINDLE_PROGRAM_DIR");
    QVERIFY(QDir(m_programFolder).exists());
    // The password as the program reads it from the installation's setting.
    const QString sourceDir = qEnvironmentVariable("BRINDLE_SOURCE_DIR");
    const SettingsStore installation(QDir(sourceDir).filePath(QStringLiteral("data/settings")));
    // databasePassword() falls back to a default when there is no setting, so a missing or
    // misplaced file would go unnoticed without this check.
    QVERIFY(installation.readValue(QStringLiteral("DatabasePassword.txt")).has_value());
    m_password = databasePassword(installation);
}

void TestDefaultDatabases::definitionsAreComplete()
{
    const DefinitionDatabase database(m_programFolder, m_password);
    DefinitionTable table;
    QString error;
    QVERIFY2(database.loadDefinitionTable(table, &error), qPrintable(error));
    QVERIFY(table.size() >= 100);
    QSet<QString> seen;
    for (const QString &name : table.fileNames()) {
        // A lookup ignores letter case and takes the first matching row, so a second spelling of
        // the same name could not be reached.
        QVERIFY2(!seen.contains(name.toCaseFolded()), qPrintable(name));
        seen.insert(name.toCaseFolded());
        // The list holds bare file names; an entry with a folder separator in it is rejected.
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')),
                 qPrintable(name));
        const ProblemDetail detail = table.detailFor(name);
        // An empty field is reported as "Unknown", so this finds rows of the starter set with a
        // name, type, severity or description left out.
        for (const QString &field :
             {detail.problemName, detail.problemType, detail.severity, detail.description})
            QVERIFY2(field != QLatin1String("Unknown"), qPrintable(name));
    }
    QCOMPARE(database.lookupDetail(QStringLiteral("MSBLAST.EXE")).problemType,
             QStringLiteral("Worm"));
    QVERIFY(database.definitionsDate().isValid());
}

void TestDefaultDatabases::exclusionsKeepPseudoFileSystemsAndTheProgramOut()
{
    const DefinitionDatabase database(m_programFolder, m_password);
    QStringList exclusions;
    QString error;
    QVERIFY2(database.readExclusionList(exclusions, &error), qPrintable(error));
    QVERIFY(exclusions.contains(QStringLiteral("/proc/")));
    QVERIFY(exclusions.contains(QStringLiteral("/sys/")));
    // Compared as text, so the variable must spell the folder just as the exclusion list does,
    // without a slash at its end.
    QVERIFY(exclusions.contains(m_programFolder + QLatin1Char('/')));
    QVERIFY(exclusions.contains(QStringLiteral("/share/brindle/"))); // installed copies
    // A substring match: no text may be so short that it hides ordinary files.
    for (const QString &text : exclusions)
        QVERIFY2(text.size() >= 5 && text.startsWith(QLatin1Char('/')) &&
                     text.endsWith(QLatin1Char('/')),
                 qPrintable(text));
}

void TestDefaultDatabases::registryCodes()
{
    const DefinitionDatabase database(m_programFolder, m_password);
    QStringList codes;
    QString error;
    QVERIFY2(database.loadRegistryCodeList(codes, &error), qPrintable(error));
    QVERIFY(codes.size() >= 5);
    // An empty code names nothing, yet it would still be counted as one.
    QVERIFY(!codes.contains(QString()));
}

QTEST_GUILESS_MAIN(TestDefaultDatabases)
#include "tst_default_databases.moc"
