// The three databases of a program folder as the rest of the program sees
// them: the lists, the detail lookup, the figures and the date.

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "definitions/definition_read_cache.h"
#include "definitions/jet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace brindle;

namespace {

// writeDatabase() uses this by default, and passwordFromTheSetting() also expects it when the
// folder supplies no value. It therefore has to equal the program's own default: changing it only
// here breaks those rows.
const QString kPassword = QStringLiteral("pelltower9");
// The rows below are positional: cell 0 is the file name, 1 the problem name, 2 the type, 3 the
// severity and 4 the description. Reordering the columns means reordering every row, and also the
// cell that cachedReadsFollowTheFiles() edits by index.
const QStringList kDefinitionColumns = {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                                        QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                                        QStringLiteral("Description")};

// The definitions every lookup case runs against.
const QList<QStringList> kDefinitionRows = {
    {QStringLiteral("msblast.exe"), QStringLiteral("W32.Blaster"), QStringLiteral("Worm"),
     QStringLiteral("High"), QStringLiteral("DCOM RPC worm")},
    {QStringLiteral("twice.exe"), QStringLiteral("First row"), QStringLiteral("Trojan"),
     QStringLiteral("Low"), QStringLiteral("the first of two rows")},
    {QStringLiteral("nosev.exe"), QStringLiteral("No severity"), QStringLiteral("Adware"),
     QString(), QStringLiteral("severity left empty")},
    {QStringLiteral("TWICE.EXE"), QStringLiteral("Second row"), QStringLiteral("Worm"),
     QStringLiteral("High"), QStringLiteral("the second of two rows")},
    {QStringLiteral("o'brien.exe"), QStringLiteral("Apostrophe"), QStringLiteral("Trojan"),
     QStringLiteral("Medium"), QStringLiteral("a name with an apostrophe")},
    {QStringLiteral("bare.exe"), QString(), QString(), QString(), QString()},
    {QStringLiteral("noël.exe"), QStringLiteral("Accented"), QStringLiteral("Virus"),
     QStringLiteral("Low"), QStringLiteral("not ASCII")},
};

// Decodes as UTF-8 so that the accented names in the lookup cases compare correctly.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

// Each case writes real database files with JetWriter into a temporary folder and reads them back
// through DefinitionDatabase, so writer and reader are exercised together. Qt Test pairs a test
// with the _data slot of the same name and calls init() before each test and each data row, so no
// files carry over from one row to the next.
class TestDefinitionDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void listsKeepRowOrderAndDuplicates();
    void emptyDefinitionTable();
    void lookupDetail_data();
    void lookupDetail();
    void failuresAreReported_data();
    void failuresAreReported();
    void tablesColumnsAndFilesIgnoreCase();
    void caseVariantChosenWhateverTheCreationOrder_data();
    void caseVariantChosenWhateverTheCreationOrder();
    void definitionsDate();
    void definitionsFromMemory_data();
    void definitionsFromMemory();
    void passwordFromTheSetting_data();
    void passwordFromTheSetting();
    void cachedReadsFollowTheFiles();

private:
    void writeDatabase(const QString &fileName, const JetTable &table,
                       const QString &password = kPassword);
    void writeStandardFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestDefinitionDatabase::init()
{
    // Assigning a new folder destroys the previous QTemporaryDir, which deletes its files from
    // disk.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Puts a single table into the file. The check inside returns only from this helper: a failed
// write marks the test as failed, but the calling test carries on with its next statement.
void TestDefinitionDatabase::writeDatabase(const QString &fileName, const JetTable &table,
                                           const QString &password)
{
    QString error;
    QVERIFY2(JetWriter::write(m_folder->filePath(fileName), {table}, password, &error),
             qPrintable(error));
}

// Lays out the three files under the names, tables and columns the loaders look for. The
// definition table is written as "Table1" and the registry one as "table1", so the letter case of
// table names already varies here.
void TestDefinitionDatabase::writeStandardFolder()
{
    writeDatabase(QStringLiteral("DatabaseMain12.mdb"),
                  {QStringLiteral("Table1"), kDefinitionColumns, kDefinitionRows});
    // The first code is repeated as the third row, so a loader that dropped duplicates would
    // return two entries instead of three.
    writeDatabase(QStringLiteral("RegBase.mdb"), {QStringLiteral("table1"),
                                                  {QStringLiteral("regcode")},
                                                  {{QStringLiteral("Gator.com")},
                                                   {QStringLiteral("Claria")},
                                                   {QStringLiteral("Gator.com")}}});
    writeDatabase(QStringLiteral("badname.mdb"),
                  {QStringLiteral("badname"),
                   {QStringLiteral("field1")},
                   {{QStringLiteral("/proc/")}, {QStringLiteral("/sys/")}}});
}

void TestDefinitionDatabase::listsKeepRowOrderAndDuplicates()
{
    writeStandardFolder();
    const DefinitionDatabase database(m_folder->path(), kPassword);
    QString error;

    QStringList definitions;
    QVERIFY2(database.loadDefinitionList(definitions, &error), qPrintable(error));
    QStringList expected;
    // The file name is the first cell, so the expected list has seven entries in row order, with
    // twice.exe and TWICE.EXE both present.
    for (const QStringList &row : kDefinitionRows)
        expected.append(row.first());
    QCOMPARE(definitions, expected);

    QStringList codes;
    QVERIFY2(database.loadRegistryCodeList(codes, &error), qPrintable(error));
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas and hand QCOMPARE too many arguments.
    QCOMPARE(codes, (QStringList{QStringLiteral("Gator.com"), QStringLiteral("Claria"),
                                 QStringLiteral("Gator.com")}));

    QStringList exclusions;
    QVERIFY2(database.readExclusionList(exclusions, &error), qPrintable(error));
    QCOMPARE(exclusions, (QStringList{QStringLiteral("/proc/"), QStringLiteral("/sys/")}));

    // Both spellings of twice.exe count, in D and in P.
    QCOMPARE(DefinitionDatabase::definitionFigure(definitions.size()), qint64(10007));
    // Seven definitions and three codes give 9000 + 7 + 3 = 9010, with the repeated code counted
    // twice. The definition figure above is 10000 + 7.
    QCOMPARE(DefinitionDatabase::protectionFigure(definitions.size(), codes.size()), qint64(9010));
    // Counts beyond 16 and 32 bits stay exact.
    QCOMPARE(DefinitionDatabase::definitionFigure(40000), qint64(50000));
    // The sum is 3000000000 + 1 + 9000. A signed 32-bit integer ends at 2147483647, so both the
    // parameter and the result have to be 64 bits wide.
    QCOMPARE(DefinitionDatabase::protectionFigure(qint64(3000000000), 1), qint64(3000009001));

    // The table used for whole scans must list the same names in the same order as
    // loadDefinitionList(), duplicates included.
    DefinitionTable table;
    QVERIFY2(database.loadDefinitionTable(table, &error), qPrintable(error));
    QCOMPARE(table.fileNames(), expected);
}

// A table without rows is a successful load with nothing in it, unlike the failures in
// failuresAreReported(), where the loader returns false.
void TestDefinitionDatabase::emptyDefinitionTable()
{
    writeDatabase(QStringLiteral("DatabaseMain12.mdb"),
                  {QStringLiteral("Table1"), kDefinitionColumns, {}});
    const DefinitionDatabase database(m_folder->path(), kPassword);
    // The leftover entry shows that loading replaces the caller's list; a loader that only
    // appended would leave one entry and a figure of 10001.
    QStringList definitions{QStringLiteral("left over")};
    QString error;
    QVERIFY2(database.loadDefinitionList(definitions, &error), qPrintable(error));
    QVERIFY(definitions.isEmpty());
    QCOMPARE(DefinitionDatabase::definitionFigure(definitions.size()), qint64(10000));
    QCOMPARE(database.lookupDetail(QStringLiteral("msblast.exe")).problemName,
             QStringLiteral("Unknown"));
}

// Each expected list follows the order in which lookupDetail() assembles the fields. The first
// entry is the name as the caller spelled it, not as the row stores it, and missing fields read
// "Unknown".
void TestDefinitionDatabase::lookupDetail_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("expected"); // file name, name, type, severity, description

    QTest::newRow("exact name") << "msblast.exe"
                                << strings({"msblast.exe", "W32.Blaster", "Worm", "High",
                                            "DCOM RPC worm"});
    QTest::newRow("other letter case keeps the name as found")
        << "MSBLAST.EXE"
        << strings({"MSBLAST.EXE", "W32.Blaster", "Worm", "High", "DCOM RPC worm"});
    // The spelling asked for equals neither stored one, so both rows match only when case is
    // ignored, and the earlier row has to be chosen.
    QTest::newRow("duplicates: the first row wins")
        << "Twice.exe"
        << strings({"Twice.exe", "First row", "Trojan", "Low", "the first of two rows"});
    // The severity cell is a null string in the row. Only that field turns into "Unknown"; the
    // others keep their values.
    QTest::newRow("empty severity")
        << "nosev.exe"
        << strings({"nosev.exe", "No severity", "Adware", "Unknown", "severity left empty"});
    QTest::newRow("apostrophe in the name")
        << "O'Brien.exe"
        << strings({"O'Brien.exe", "Apostrophe", "Trojan", "Medium", "a name with an apostrophe"});
    QTest::newRow("row with only a name")
        << "bare.exe" << strings({"bare.exe", "Unknown", "Unknown", "Unknown", "Unknown"});
    // Ë has to match ë, so a comparison that folds only the letters A to Z would miss this row.
    QTest::newRow("not ASCII, other case")
        << "NOËL.EXE" << strings({"NOËL.EXE", "Accented", "Virus", "Low", "not ASCII"});
    // A name without a row still comes back in the first field, which makes the result look the
    // same as for bare.exe, a row holding nothing but its name.
    QTest::newRow("no such row") << "clean.exe"
                                 << strings(
                                        {"clean.exe", "Unknown", "Unknown", "Unknown", "Unknown"});
    // The quotes and parentheses are ordinary characters of the name. Were they read as part of a
    // query, the condition would hold for every row and a detail would come back.
    QTest::newRow("SQL in the name finds nothing")
        << "x') OR ('1'='1"
        << strings({"x') OR ('1'='1", "Unknown", "Unknown", "Unknown", "Unknown"});
    // The one case where the file name field does not echo the input: an empty name is itself
    // reported as "Unknown".
    QTest::newRow("empty name") << ""
                                << strings({"Unknown", "Unknown", "Unknown", "Unknown", "Unknown"});
}

// Asks the same question in two ways, through the database and through a loaded DefinitionTable,
// and holds both to one expected list, so the two paths cannot drift apart in matching or in
// filling empty fields.
void TestDefinitionDatabase::lookupDetail()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, expected);
    writeStandardFolder();
    const DefinitionDatabase database(m_folder->path(), kPassword);

    const ProblemDetail detail = database.lookupDetail(fileName);
    QCOMPARE((QStringList{detail.fileName, detail.problemName, detail.problemType, detail.severity,
                          detail.description}),
             expected);

    // The table loaded once for a whole scan answers the same.
    DefinitionTable table;
    QVERIFY(database.loadDefinitionTable(table));
    const ProblemDetail fromTable = table.detailFor(fileName);
    QCOMPARE((QStringList{fromTable.fileName, fromTable.problemName, fromTable.problemType,
                          fromTable.severity, fromTable.description}),
             expected);
}

// The damage word selects a branch in the test below, and the second column is a fragment the
// error text must contain. "missing" matches no branch, so no file is written at all.
void TestDefinitionDatabase::failuresAreReported_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("missing files") << "missing"
                                   << "is missing";
    QTest::newRow("wrong password") << "password"
                                    << "password is wrong";
    QTest::newRow("not a database") << "text"
                                    << "not a Jet database";
    QTest::newRow("table missing") << "table"
                                   << "has no table";
    QTest::newRow("column missing") << "column"
                                    << "has no column";
    QTest::newRow("cut short") << "truncated"
                               << "damaged";
}

void TestDefinitionDatabase::failuresAreReported()
{
    QFETCH(QString, damage);
    QFETCH(QString, expectedError);
    // Kept in a variable because the error texts are later searched for both this password and the
    // one the reader was given.
    const QString otherPassword = QStringLiteral("another-secret");
    const QStringList files = {QStringLiteral("DatabaseMain12.mdb"), QStringLiteral("RegBase.mdb"),
                               QStringLiteral("badname.mdb")};
    // All three files get the same kind of damage, so each loader meets it in its own file.
    for (const QString &file : files) {
        const QString path = m_folder->filePath(file);
        if (damage == QLatin1String("password")) {
            // Even badname.mdb gets the definition table here. The expected error is still the
            // password one, so the password has to be checked before the table is looked for.
            writeDatabase(file, {QStringLiteral("Table1"), kDefinitionColumns, kDefinitionRows},
                          otherPassword);
        } else if (damage == QLatin1String("text")) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // Sixteen bytes repeated 1000 times make 16000 bytes, so the file has to be refused
            // for its contents rather than for being nearly empty.
            text.write(QByteArray("not a database\r\n").repeated(1000));
        } else if (damage == QLatin1String("table")) {
            // The columns are the ones the exclusion and registry loaders read, so for those two
            // only the table name is wrong and the error must speak of the table.
            writeDatabase(file, {QStringLiteral("Other"),
                                 {QStringLiteral("field1"), QStringLiteral("regcode")},
                                 {}});
        } else if (damage == QLatin1String("column")) {
            // The reverse of the branch above: each file has the table its loader wants, but not
            // the column.
            writeDatabase(file, {file == QLatin1String("badname.mdb") ? QStringLiteral("badname")
                                                                      : QStringLiteral("table1"),
                                 {QStringLiteral("Other")},
                                 {{QStringLiteral("x")}}});
        } else if (damage == QLatin1String("truncated")) {
            // build() returns the database as bytes, so the end can be cut off before anything
            // reaches the disk. The beginning stays intact, and the loaders must report damage
            // instead of returning the rows they could still reach.
            const QByteArray whole = JetWriter::build(
                {{QStringLiteral("Table1"), kDefinitionColumns, kDefinitionRows}}, kPassword);
            QFile cut(path);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(whole.first(whole.size() - 1000));
        }
    }

    const DefinitionDatabase database(m_folder->path(), kPassword);
    using Load = bool (DefinitionDatabase::*)(QStringList &, QString *) const;
    // The three loaders share one signature, so a pointer to member runs the same checks on each.
    // A new list loader with that signature can be added here.
    for (const Load load :
         {&DefinitionDatabase::loadDefinitionList, &DefinitionDatabase::loadRegistryCodeList,
          &DefinitionDatabase::readExclusionList}) {
        // A failed load must also empty the list; otherwise a caller that overlooked the result
        // would go on working with old entries.
        QStringList out{QStringLiteral("stale")};
        QString error;
        QVERIFY(!(database.*load)(out, &error));
        QVERIFY(out.isEmpty());
        QVERIFY2(error.contains(expectedError), qPrintable(error));
        // Error texts may reach a user or a log, so neither the password tried nor the one the
        // file was written with may appear in them.
        QVERIFY(!error.contains(kPassword) && !error.contains(otherPassword));
    }
    DefinitionTable table;
    // Called without an error pointer, so the loader has to cope with a caller that does not ask
    // for the text.
    QVERIFY(!database.loadDefinitionTable(table));
    QCOMPARE(table.size(), 0);
    // lookupDetail() has no way to report an error. An unreadable database gives the same
    // "Unknown" as a name without a row, so callers cannot tell the two apart from the detail.
    QCOMPARE(database.lookupDetail(QStringLiteral("msblast.exe")).severity,
             QStringLiteral("Unknown"));
}

void TestDefinitionDatabase::tablesColumnsAndFilesIgnoreCase()
{
    QStringList upperColumns;
    for (const QString &column : kDefinitionColumns)
        upperColumns.append(column.toUpper());
    // File, table and column names all differ in case from those in the standard folder, while the
    // rows are unchanged, so the results must be too.
    writeDatabase(QStringLiteral("databasemain12.MDB"),
                  {QStringLiteral("TABLE1"), upperColumns, kDefinitionRows});
    const DefinitionDatabase database(m_folder->path(), kPassword);
    QStringList definitions;
    QString error;
    QVERIFY2(database.loadDefinitionList(definitions, &error), qPrintable(error));
    QCOMPARE(definitions.size(), kDefinitionRows.size());
    QCOMPARE(database.lookupDetail(QStringLiteral("msblast.exe")).problemName,
             QStringLiteral("W32.Blaster"));
    // The date lookup has to find the file under its other spelling as well, not just the loaders.
    QVERIFY(database.definitionsDate().isValid());
}

// Several files whose names differ only in case: which one is read must not
// depend on the order the folder lists them. tmpfs lists a folder in the
// order its files were made, so the test runs there when it can; ext4 lists
// by name hash, which would hide an order-dependent choice. Only the file
// expected to win is a valid database.
void TestDefinitionDatabase::caseVariantChosenWhateverTheCreationOrder_data()
{
    QTest::addColumn<QStringList>("creationOrder");
    QTest::addColumn<QString>("chosen");
    const QString exact = QStringLiteral("DatabaseMain12.mdb");
    const QString lower = QStringLiteral("databasemain12.mdb");
    const QString upper = QStringLiteral("DATABASEMAIN12.MDB");
    QTest::newRow("exact name made first") << QStringList{exact, lower} << exact;
    // In plain sorted order the all-capitals name comes before the exact one, since 'A' sorts
    // before 'a' at the second letter. This row therefore shows that an exact match is preferred
    // before sorting is considered.
    QTest::newRow("exact name made last") << QStringList{lower, upper, exact} << exact;
    // Without the exact name the first in sorted order wins: capitals sort first.
    QTest::newRow("no exact name, lower case made first") << QStringList{lower, upper} << upper;
    // The same two files as in the row above, made in the opposite order, must give the same
    // choice: 'D' sorts before 'd'.
    QTest::newRow("no exact name, upper case made first") << QStringList{upper, lower} << upper;
}

// The spellings must exist side by side, so the case needs a file system that tells letter case
// apart.
void TestDefinitionDatabase::caseVariantChosenWhateverTheCreationOrder()
{
    QFETCH(QStringList, creationOrder);
    QFETCH(QString, chosen);
    const QFileInfo sharedMemory(QStringLiteral("/dev/shm"));
    if (sharedMemory.isDir() && sharedMemory.isWritable()) {
        // Replaces the folder made by init(), which is deleted by the assignment. Where /dev/shm
        // is absent or not writable, the test stays in the ordinary temporary folder and expects
        // the same results.
        m_folder = std::make_unique<QTemporaryDir>(
            QStringLiteral("/dev/shm/tst_definition_database-XXXXXX"));
        QVERIFY(m_folder->isValid());
    }
    for (const QString &name : creationOrder) {
        if (name == chosen) {
            writeDatabase(name, {QStringLiteral("Table1"), kDefinitionColumns, kDefinitionRows});
        } else {
            // A decoy is plain text, so choosing it by mistake makes the load below fail rather
            // than quietly pass.
            QFile decoy(m_folder->filePath(name));
            QVERIFY(decoy.open(QIODevice::WriteOnly));
            decoy.write(QByteArray("not a database\r\n").repeated(500));
        }
    }
    const DefinitionDatabase database(m_folder->path(), kPassword);
    // The path must carry the spelling found on disk, not the one asked for.
    QCOMPARE(database.databasePath(QStringLiteral("DatabaseMain12.mdb")),
             m_folder->filePath(chosen));
    QStringList definitions;
    QString error;
    QVERIFY2(database.loadDefinitionList(definitions, &error), qPrintable(error));
    QCOMPARE(definitions.size(), kDefinitionRows.size());
    QCOMPARE(database.lookupDetail(QStringLiteral("msblast.exe")).problemName,
             QStringLiteral("W32.Blaster"));
}

void TestDefinitionDatabase::definitionsDate()
{
    // The database object is made while the folder is still empty and is used again after the
    // files appear, so the date has to be looked up at each call and not remembered from
    // construction.
    const DefinitionDatabase database(m_folder->path(), kPassword);
    QVERIFY(!database.definitionsDate().isValid());

    writeStandardFolder();
    const QDateTime stamp(QDate(2024, 3, 9), QTime(17, 45, 12));
    QFile file(m_folder->filePath(QStringLiteral("DatabaseMain12.mdb")));
    // setFileTime() needs an open file. ReadWrite keeps the contents, whereas WriteOnly alone
    // would truncate the database.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(database.definitionsDate(), stamp);
}

void TestDefinitionDatabase::definitionsFromMemory_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expectedCount"); // -1: refused

    const QByteArray whole = JetWriter::build(
        {{QStringLiteral("Table1"), kDefinitionColumns, kDefinitionRows}}, kPassword);
    QTest::newRow("complete download") << whole << kPassword << int(kDefinitionRows.size());
    // Only the tail is missing, so the start still looks like a valid database. It has to be
    // refused as a whole, not loaded with fewer rows.
    QTest::newRow("download cut short") << whole.first(whole.size() - 4096) << kPassword << -1;
    // This is the right password without its last character, so a comparison that accepted a
    // matching beginning would let it through.
    QTest::newRow("wrong password") << whole << QStringLiteral("pelltower") << -1;
    QTest::newRow("an error page instead of a database")
        << QByteArray("<html>404</html>") << kPassword << -1;
    // A well-formed database that opens with the right password but has no definition table. It
    // must count as a refusal, not as a list of zero definitions.
    const QByteArray otherTable =
        JetWriter::build({{QStringLiteral("badname"), {QStringLiteral("field1")}, {}}}, kPassword);
    QTest::newRow("a database without the definitions") << otherTable << kPassword << -1;
}

// Loads straight from bytes through a static function, so neither a DefinitionDatabase object nor
// a file in the folder is involved.
void TestDefinitionDatabase::definitionsFromMemory()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, password);
    QFETCH(int, expectedCount);
    QStringList definitions{QStringLiteral("stale")};
    QString error;
    const bool loaded =
        DefinitionDatabase::loadDefinitionListFrom(contents, password, definitions, &error);
    QCOMPARE(loaded, expectedCount >= 0);
    // For a refused input the expected count of -1 becomes 0, which means the stale entry must be
    // gone after a failure too.
    QCOMPARE(definitions.size(), std::max(expectedCount, 0));
    // The error text is empty exactly when the load succeeded, so success must not leave a message
    // behind.
    QCOMPARE(error.isEmpty(), loaded);
}

void TestDefinitionDatabase::passwordFromTheSetting_data()
{
    QTest::addColumn<QString>("fileName"); // empty: no setting file
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("password");
    const QString name = QStringLiteral("DatabasePassword.txt");
    QTest::newRow("no setting file") << QString() << QByteArray() << kPassword;
    // A file holding only white space counts as having no value, so the default applies, just as
    // it does without a file.
    QTest::newRow("no value") << name << QByteArray("  \r\n") << kPassword;
    // The blank line must not be taken as the last value; the quotes around the real one are
    // removed.
    QTest::newRow("a blank line after the value")
        << name << QByteArray("\"secret\"\r\n\r\n") << QStringLiteral("secret");
    QTest::newRow("a value") << name << QByteArray("\"An0ther, word\"\r\n")
                             << QStringLiteral("An0ther, word");
    // Later lines override earlier ones. The winning value has no quotes, so its trailing spaces
    // are dropped.
    QTest::newRow("the last value wins")
        << name << QByteArray("\"first\"\r\nsecond  \r\n") << QStringLiteral("second");
    QTest::newRow("file name in another case")
        << QStringLiteral("databasepassword.txt") << QByteArray("\"lower\"\r\n")
        << QStringLiteral("lower");
    // A quoted value with nothing in it is still a value, so the default is not used. That sets it
    // apart from the white-space row above.
    QTest::newRow("an empty value: no password") << name << QByteArray("\"\"\r\n") << QString();
}

void TestDefinitionDatabase::passwordFromTheSetting()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, setting);
    QFETCH(QString, password);
    if (!fileName.isEmpty()) {
        // The file object lives only in this block. Its destructor flushes and closes it, so the
        // setting is on disk before databasePassword() reads the folder below.
        QFile file(m_folder->filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(setting);
    }
    QCOMPARE(databasePassword(SettingsStore(m_folder->path())), password);
}

// The scans' reads of every location are served from memory while the files
// stay as they are, and follow them when they are replaced or removed.
void TestDefinitionDatabase::cachedReadsFollowTheFiles()
{
    writeStandardFolder();
    const DefinitionDatabase database(m_folder->path(), kPassword);
    DefinitionReadCache cache(database);
    QCOMPARE(cache.exclusionList(), strings({"/proc/", "/sys/"}));
    QCOMPARE(cache.definitionTable().detailFor(QStringLiteral("MSBLAST.EXE")).problemName,
             QStringLiteral("W32.Blaster"));
    // Compares addresses: with the file unchanged, two calls must hand out the same stored list
    // and not a newly built one.
    QCOMPARE(&cache.exclusionList(), &cache.exclusionList());

    // The files are rewritten moments after the first read, so the cache has to notice the change
    // even though the old and new file times can lie very close together.
    writeDatabase(
        QStringLiteral("badname.mdb"),
        {QStringLiteral("badname"), {QStringLiteral("field1")}, {{QStringLiteral("/x/")}}});
    QList<QStringList> updated = kDefinitionRows;
    // Cell 1 of row 0 is the problem name of msblast.exe. The edit goes to a copy, so the shared
    // rows stay as they are for the other tests.
    updated[0][1] = QStringLiteral("Blaster, updated");
    writeDatabase(QStringLiteral("DatabaseMain12.mdb"),
                  {QStringLiteral("Table1"), kDefinitionColumns, updated});
    QCOMPARE(cache.exclusionList(), strings({"/x/"}));
    QCOMPARE(cache.definitionTable().detailFor(QStringLiteral("msblast.exe")).problemName,
             QStringLiteral("Blaster, updated"));

    // Removal must not leave the last good contents in use: the cache has to answer with an empty
    // list and an empty table.
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("badname.mdb"))));
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("DatabaseMain12.mdb"))));
    QVERIFY(cache.exclusionList().isEmpty());
    QCOMPARE(cache.definitionTable().size(), 0);
}

QTEST_GUILESS_MAIN(TestDefinitionDatabase)
#include "tst_definition_database.moc"
