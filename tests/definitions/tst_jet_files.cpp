// Jet 4 files: Access-made files read, our writer's files read back through
// our reader, libmdb's tools and mdb-reader, and damaged files refused.

#include "support/damaged_jet.h"
#include "support/external_readers.h"
#include "support/required_input.h"

#include "definitions/jet_database.h"
#include "definitions/jet_format.h"
#include "definitions/jet_header.h"
#include "definitions/jet_writer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace brindle;
using brindle::test::ExternalReaders;

// Builds Jet 4 databases with our writer, or takes ones made by Access, and checks that what comes
// back out is what went in. Good files go through JetDatabase and, for the round trips, also
// through libmdb's tools and mdb-reader, so that a mistake shared by our writer and our reader
// still shows. Files with a wrong password or damaged bytes must be refused with an error text
// that does not give the password away. The data functions supply the rows for the tests of the
// same name, and tests that need a file on disk write it into one temporary folder held by the
// test object.
Q_DECLARE_METATYPE(QList<JetTable>)

namespace {

// Mixed case, a digit and a space, so that a changed letter case or a cut at the space would show.
// Several tests also search error texts for it, so it must not be a phrase that an error message
// could contain by itself.
const QString kTestPassword = QStringLiteral("Tr1cky pass");

// The Access-made files live outside the repository, beside the checkout,
// unless BRINDLE_JET_FIXTURES names their folder.
QString fixtureFolder()
{
    // An empty value counts the same as an unset one and falls through to the default folder.
    const QString named = qEnvironmentVariable("BRINDLE_JET_FIXTURES");
    if (!named.isEmpty())
        return named;
    // With BRINDLE_SOURCE_DIR unset, QDir takes the current directory, and the default is then
    // relative to wherever the test was started.
    return QDir(qEnvironmentVariable("BRINDLE_SOURCE_DIR"))
        .filePath(QStringLiteral("../shared/fixtures/jet"));
}

// Collects the rows through the callback of readRows, in the order they are delivered. If the read
// fails, the rows gathered so far are dropped, so a caller never compares half a table, and the
// reason is left in error.
QList<QStringList> readAll(const JetDatabase &database, const QString &table,
                           const QStringList &columns, QString *error)
{
    QList<QStringList> rows;
    if (!database.readRows(
            table, columns,
            [&rows](const QStringList &values) {
                rows.append(values);
                return true;
            },
            error))
        rows.clear();
    return rows;
}

// The contents depend on the row number alone, so two calls with the same count give equal tables,
// which the same-bytes test relies on. Row 4, for example, is sample4.exe, Sample.Worm.4, Worm,
// High and its description.
JetTable definitionsTable(int rowCount)
{
    JetTable table{QStringLiteral("Table1"),
                   {QStringLiteral("VirusList"), QStringLiteral("NameOfItem"),
                    QStringLiteral("TypeofFile"), QStringLiteral("Severity"),
                    QStringLiteral("Description")},
                   {}};
    table.rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const QString n = QString::number(i);
        // Every third row, starting with row 0, has an empty severity. With five rows these are
        // rows 0 and 3, so even the small tables hold an empty value between filled ones.
        table.rows.append(
            {QStringLiteral("sample%1.exe").arg(n), QStringLiteral("Sample.Worm.%1").arg(n),
             QStringLiteral("Worm"), i % 3 == 0 ? QString() : QStringLiteral("High"),
             QStringLiteral("Test definition number %1, used to fill many pages.").arg(n)});
    }
    return table;
}

// Gives the undamaged file that the damage rows start from. 3000 rows spread it over enough pages
// for single ones to be spoilt.
QByteArray validFileBytes()
{
    QString error;
    const QByteArray bytes = JetWriter::build({definitionsTable(3000)}, kTestPassword, &error);
    // QVERIFY cannot be used here because it returns without a value, so a failed build ends the
    // whole program instead.
    if (bytes.isEmpty())
        qFatal("cannot build the sample file: %s", qPrintable(error));
    return bytes;
}

// The variant seeds the generator, so the same size and variant give the same bytes on each run
// and a failing row can be repeated.
QByteArray randomBytes(qsizetype size, quint32 variant)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(variant);
    // The upper bound is exclusive: bounded(256) gives 0 to 255, the full range of a byte.
    for (char &b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Works on its own copy, so the caller's bytes stay whole for the next row. The page must lie
// inside the file; as many bytes go in as come out, so the length and the place of the other pages
// do not change.
QByteArray withZeroedPage(QByteArray bytes, int page)
{
    bytes.replace(qsizetype(page) * jet::kPageSize, jet::kPageSize,
                  QByteArray(jet::kPageSize, '\0'));
    return bytes;
}

// A table definition whose usage map names a row that does not exist: libmdb
// then has no map and, unless stopped, follows a null pointer on the first row.
QByteArray withMissingUsageMap(QByteArray bytes, int definitionPage)
{
    constexpr qsizetype kUsageMapOffset = 55;    // in a Jet 4 table definition
    // The row number sits in the lowest byte and the page number in the three above it. The value
    // is 0x1FE, written as the bytes FE 01 00 00.
    const quint32 missingRow = (1u << 8) | 0xFE; // page 1, row 254
    // The offset has no four-byte alignment, which qToLittleEndian allows for, unlike a store
    // through a quint32 pointer. Calling data() on the by-value copy detaches it, so the array it
    // was copied from is not changed.
    qToLittleEndian(missingRow,
                    bytes.data() + qsizetype(definitionPage) * jet::kPageSize + kUsageMapOffset);
    return bytes;
}

} // namespace

// Qt Test calls the private slots itself, running each _data function before the test it is named
// after. One object serves the whole run, so anything kept in a member carries over from one test
// to the next.
class TestJetFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accessFilesRead_data();
    void accessFilesRead();
    void wrongPasswordRefused_data();
    void wrongPasswordRefused();
    void tablesAndColumnsIgnoreCase();
    void roundTrip_data();
    void roundTrip();
    void manyTablesSpillUsageMapsOntoMorePages();
    void sameTablesAndDateGiveSameBytes();
    void creationDateIsAnOleDate_data();
    void creationDateIsAnOleDate();
    void writerRefusesWhatJetCannotHold_data();
    void writerRefusesWhatJetCannotHold();
    void damagedFilesRefused_data();
    void damagedFilesRefused();

private:
    // Removed with its contents when the test object goes. Each test that writes here uses a file
    // name of its own, while the rows of one data-driven test overwrite the same file.
    QTemporaryDir m_folder;
};

void TestJetFiles::accessFilesRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::newRow("Access 2000, no password, none given") << "access2000-nopassword.mdb"
                                                          << "";
    QTest::newRow("Access 2000, password") << "access2000-password.mdb"
                                           << "password";
    QTest::newRow("Access 2002-2003, password") << "access2003-password.mdb"
                                                << "password";
}

// All the fixtures must hold the same small table, so one set of expected rows does for every
// format and password. Values arrive as text, hence the IDs are compared as strings.
void TestJetFiles::accessFilesRead()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    const QString path = QDir(fixtureFolder()).filePath(file);
    if (!QFile::exists(path))
        BRINDLE_SKIP_UNLESS_CI("the Access-made fixtures are not beside the source tree");

    QString error;
    const auto database = JetDatabase::open(path, password, &error);
    QVERIFY2(database, qPrintable(error));
    // An Access file also holds system tables such as MSysObjects; comparing the whole list proves
    // that they are left out.
    QCOMPARE(database->tableNames(), QStringList{QStringLiteral("Table1")});
    QStringList columns;
    QVERIFY2(database->columnNames(QStringLiteral("Table1"), columns, &error), qPrintable(error));
    QCOMPARE(columns, (QStringList{QStringLiteral("ID"), QStringLiteral("Data")}));
    const QList<QStringList> expected = {{QStringLiteral("1"), QStringLiteral("One")},
                                         {QStringLiteral("2"), QStringLiteral("Two")},
                                         {QStringLiteral("3"), QStringLiteral("Three")}};
    QCOMPARE(readAll(*database, QStringLiteral("Table1"), columns, &error), expected);
}

// The file column selects one of three cases: a name ending in .mdb is a fixture, an empty name is
// a file we write with the test password, and any other name is a file we write without one.
void TestJetFiles::wrongPasswordRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::newRow("Access: another word") << "access2003-password.mdb"
                                          << "pelltower9";
    QTest::newRow("Access: no password") << "access2000-password.mdb"
                                         << "";
    // Jet opens a file without a password whatever is given; where one is
    // asked for, such a file is not the one expected.
    QTest::newRow("Access: the file has none") << "access2000-nopassword.mdb"
                                               << "password";
    QTest::newRow("Access: other letter case") << "access2003-password.mdb"
                                               << "PASSWORD";
    // One character more than the real password. Together with the prefix row below, it catches a
    // comparison that stops at the end of the shorter text.
    QTest::newRow("Access: longer") << "access2003-password.mdb"
                                    << "password1";
    QTest::newRow("ours: another word") << ""
                                        << "pelltower9";
    QTest::newRow("ours: no password") << ""
                                       << "";
    QTest::newRow("ours: a prefix") << ""
                                    << "Tr1cky";
    QTest::newRow("ours: the file has none") << "ours-without-password"
                                             << "Tr1cky pass";
}

// Writes our own file where the row asks for one, then requires the refusal to be reported as a
// wrong password and not as some other failure to open.
void TestJetFiles::wrongPasswordRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QString path = QDir(fixtureFolder()).filePath(file);
    if (file.isEmpty() || !file.endsWith(QStringLiteral(".mdb"))) {
        path = m_folder.filePath(QStringLiteral("ours.mdb"));
        // A null QString as the password makes a file without one.
        QVERIFY(JetWriter::write(path, {definitionsTable(2)},
                                 file.isEmpty() ? kTestPassword : QString()));
    } else if (!QFile::exists(path)) {
        BRINDLE_SKIP_UNLESS_CI("the Access-made fixtures are not beside the source tree");
    }
    QString error;
    JetDatabase::OpenFailure failure = JetDatabase::OpenFailure::None;
    QVERIFY(!JetDatabase::open(path, password, &error, &failure));
    QCOMPARE(failure, JetDatabase::OpenFailure::WrongPassword);
    QVERIFY(error.contains(QStringLiteral("password is wrong")));
    // The fixtures' password is itself the word "password", which the message rightly contains. So
    // the search is for that word followed by a closing quote, as it would look if the message
    // quoted it.
    QVERIFY(!error.contains(QStringLiteral("password\"")) && !error.contains(kTestPassword));
}

// Names are stored in one letter case and asked for in another. The failing lookups then show that
// only case is forgiven, and that a missing table and a missing column are told apart.
void TestJetFiles::tablesAndColumnsIgnoreCase()
{
    const QString path = m_folder.filePath(QStringLiteral("case.mdb"));
    QVERIFY(JetWriter::write(
        path,
        {{QStringLiteral("BadName"), {QStringLiteral("Field1")}, {{QStringLiteral("/proc/")}}}},
        kTestPassword));
    QString error;
    const auto database = JetDatabase::open(path, kTestPassword, &error);
    QVERIFY2(database, qPrintable(error));
    QStringList values;
    QVERIFY2(
        database->readColumn(QStringLiteral("badname"), QStringLiteral("FIELD1"), values, &error),
        qPrintable(error));
    QCOMPARE(values, QStringList{QStringLiteral("/proc/")});
    // The column is right here but for its case, so the one extra letter in the table name is the
    // sole reason to fail.
    QVERIFY(!database->readColumn(QStringLiteral("badnames"), QStringLiteral("field1"), values,
                                  &error));
    QVERIFY(error.contains(QStringLiteral("no table")));
    QVERIFY(
        !database->readColumn(QStringLiteral("badname"), QStringLiteral("field2"), values, &error));
    QVERIFY(error.contains(QStringLiteral("no column")));
}

void TestJetFiles::roundTrip_data()
{
    // This column type depends on the metatype declared at the top, without which QList<JetTable>
    // could not be stored in a test row.
    QTest::addColumn<QList<JetTable>>("tables");
    QTest::addColumn<QString>("password");

    const QStringList one = {QStringLiteral("Text")};
    QTest::newRow("one table, password") << QList<JetTable>{definitionsTable(5)} << kTestPassword;
    QTest::newRow("no password") << QList<JetTable>{definitionsTable(5)} << QString();
    // Exactly 20 characters, the most the writer takes; 21 are refused in
    // writerRefusesWhatJetCannotHold.
    QTest::newRow("password of 20 characters, not ASCII")
        << QList<JetTable>{definitionsTable(1)} << QStringLiteral("ÄÖÜ-pass-Ω型-12345678");
    QTest::newRow("empty table") << QList<JetTable>{{QStringLiteral("Table1"), one, {}}}
                                 << kTestPassword;
    QTest::newRow("empty texts") << QList<JetTable>{{QStringLiteral("t"),
                                                     {QStringLiteral("a"), QStringLiteral("b")},
                                                     {{QString(), QString()},
                                                      {QStringLiteral("x"), QString()}}}}
                                 << kTestPassword;
    // 255 is the longest text allowed. The characters cover different byte patterns in UTF-16: x
    // and U+00E9 have a zero high byte, U+0100 has a zero low byte and U+4E2D has neither.
    QTest::newRow("texts of 255 characters")
        << QList<JetTable>{{QStringLiteral("t"),
                            {QStringLiteral("a"), QStringLiteral("b")},
                            {{QString(255, QLatin1Char('x')), QString(255, QChar(0x4e2d))},
                             {QString(255, QChar(0x0100)), QString(255, QChar(0xe9))}}}}
        << kTestPassword;
    // Jet 4 marks compressed text with the bytes FF FE. The last value begins with U+00FF and
    // U+00FE, whose low bytes are those same two, so a reader or writer that confuses text with
    // marker fails on it.
    QTest::newRow("not ASCII") << QList<JetTable>{{QStringLiteral("Table1"),
                                                   one,
                                                   {{QStringLiteral("noël.exe")},
                                                    {QStringLiteral("Ω型 mixed ASCII")},
                                                    {QStringLiteral("Āō with a zero low byte")},
                                                    {QStringLiteral("ÿþ starts like a marker")}}}}
                               << kTestPassword;
    // The emoji takes two UTF-16 units. Such characters are accepted in values, though the writer
    // refuses them in table and column names.
    QTest::newRow("beyond the Basic Multilingual Plane")
        << QList<JetTable>{{QStringLiteral("Table1"), one, {{QStringLiteral("emoji 😀 pair")}}}}
        << kTestPassword;
    // These characters have a meaning in comma-separated output, so they test the parsing of the
    // exported text as well as the storage. The padded value shows whether anything trims spaces.
    QTest::newRow("quotes, apostrophes, commas, line breaks")
        << QList<JetTable>{{QStringLiteral("Table1"),
                            one,
                            {{QStringLiteral("o'brien.exe")},
                             {QStringLiteral("say \"hi\", then go")},
                             {QStringLiteral("two\nlines")},
                             {QStringLiteral("  padded  ")}}}}
        << kTestPassword;
    // Tables of 300 rows, one row and no rows in one file, so that the rows of one table would be
    // noticed if they turned up in another.
    QTest::newRow("several tables")
        << QList<JetTable>{definitionsTable(300),
                           {QStringLiteral("badname"),
                            {QStringLiteral("field1")},
                            {{QStringLiteral("/proc/")}}},
                           {QStringLiteral("table2"), {QStringLiteral("regcode")}, {}}}
        << kTestPassword;
    QTest::newRow("100000 rows on many pages")
        << QList<JetTable>{definitionsTable(100000)} << kTestPassword;
}

// Takes each file through our reader, then libmdb's tools, then mdb-reader. Table names must come
// back in the order they were given to the writer.
void TestJetFiles::roundTrip()
{
    QFETCH(QList<JetTable>, tables);
    QFETCH(QString, password);
    const QString path = m_folder.filePath(QStringLiteral("roundtrip.mdb"));
    QString error;
    QVERIFY2(JetWriter::write(path, tables, password, &error), qPrintable(error));

    const auto database = JetDatabase::open(path, password, &error);
    QVERIFY2(database, qPrintable(error));
    QStringList names;
    for (const JetTable &table : tables)
        names.append(table.name);
    QCOMPARE(database->tableNames(), names);
    const auto listed = ExternalReaders::mdbTables(path, &error);
    QVERIFY2(listed, qPrintable(error));
    QCOMPARE(*listed, names);

    for (const JetTable &table : tables) {
        QStringList columns;
        QVERIFY2(database->columnNames(table.name, columns, &error), qPrintable(error));
        QCOMPARE(columns, table.columns);
        QCOMPARE(readAll(*database, table.name, columns, &error), table.rows);

        const auto exported = ExternalReaders::mdbExport(path, table.name, &error);
        QVERIFY2(exported, qPrintable(error));
        QCOMPARE(exported->columns, table.columns);
        // The exception covers just this row and the single comparison that follows. Continue lets
        // the test go on, and if mdb-export ever returned the right text, the unexpected pass
        // would be reported as a failure.
        if (QLatin1String(QTest::currentDataTag()) ==
            QLatin1String("beyond the Basic Multilingual Plane"))
            QEXPECT_FAIL("", "mdb-export converts text as UCS-2 and prints surrogate pairs as ??",
                         Continue);
        QCOMPARE(exported->rows, table.rows);
    }

    // Stands between the two loops so that our reader and libmdb have already checked every table
    // before the test can be skipped.
    if (!ExternalReaders::mdbReaderAvailable())
        BRINDLE_SKIP_UNLESS_CI(
            "tests/js/node_modules is missing: run npm ci there to check with mdb-reader");
    for (const JetTable &table : tables) {
        QString storedPassword;
        const auto read =
            ExternalReaders::mdbReader(path, table.name, password, &storedPassword, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->columns, table.columns);
        QCOMPARE(read->rows, table.rows);
        // Shows that the password can be recovered from the header by another program and is not
        // merely accepted by our own reader. For a file without one, an empty and a null string
        // compare equal.
        QCOMPARE(storedPassword, password);
    }
}

// One page has room for the maps of 127 tables, which take 254 rows. 130 tables take 260, so the
// last ones depend on the second page being found.
void TestJetFiles::manyTablesSpillUsageMapsOntoMorePages()
{
    // Two usage-map rows per table and 255 rows a page: 130 tables need a
    // second map page.
    QList<JetTable> tables;
    QStringList names;
    for (int i = 1; i <= 130; ++i) {
        names.append(QStringLiteral("T%1").arg(i));
        tables.append({names.last(), {QStringLiteral("c")}, {{QStringLiteral("row%1").arg(i)}}});
    }
    const QString path = m_folder.filePath(QStringLiteral("many.mdb"));
    QString error;
    QVERIFY2(JetWriter::write(path, tables, kTestPassword, &error), qPrintable(error));

    const auto database = JetDatabase::open(path, kTestPassword, &error);
    QVERIFY2(database, qPrintable(error));
    QCOMPARE(database->tableNames(), names);
    // Reading every table, and not only the last, also catches maps that overlap or point at a
    // neighbour, since each table holds a different row.
    for (const JetTable &table : tables)
        QCOMPARE(readAll(*database, table.name, table.columns, &error), table.rows);
    const auto listed = ExternalReaders::mdbTables(path, &error);
    QVERIFY2(listed, qPrintable(error));
    QCOMPARE(*listed, names);
    // The outside readers check just the last table, whose number is past the 127 that fit on one
    // map page.
    const auto exported = ExternalReaders::mdbExport(path, names.last(), &error);
    QVERIFY2(exported, qPrintable(error));
    QCOMPARE(exported->rows, tables.last().rows);
    if (!ExternalReaders::mdbReaderAvailable())
        BRINDLE_SKIP_UNLESS_CI(
            "tests/js/node_modules is missing: run npm ci there to check with mdb-reader");
    const auto read =
        ExternalReaders::mdbReader(path, names.last(), kTestPassword, nullptr, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->rows, tables.last().rows);
}

// The output may depend on the tables, the password and the date alone. Anything random or taken
// from the clock would make two builds differ.
void TestJetFiles::sameTablesAndDateGiveSameBytes()
{
    const QList<JetTable> tables = {
        definitionsTable(600),
        {QStringLiteral("badname"), {QStringLiteral("field1")}, {{QStringLiteral("/proc/")}}}};
    const QDateTime created(QDate(2008, 2, 13), QTime(9, 30), Qt::UTC);
    const QByteArray first = JetWriter::build(tables, kTestPassword, created);
    QVERIFY(!first.isEmpty());
    QCOMPARE(JetWriter::build(tables, kTestPassword, created), first);

    const QString path = m_folder.filePath(QStringLiteral("same.mdb"));
    // write must put on disk exactly what build returns, so checks made on the bytes hold for the
    // file too.
    QVERIFY(JetWriter::write(path, tables, kTestPassword, created));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), first);

    // Another date changes the header page and nothing else; the file still opens.
    const QByteArray later = JetWriter::build(tables, kTestPassword, created.addDays(1));
    // Equal sizes come first, because the comparison of everything after the header page means
    // little otherwise.
    QCOMPARE(later.size(), first.size());
    QVERIFY(later.first(jet::kPageSize) != first.first(jet::kPageSize));
    QCOMPARE(later.sliced(jet::kPageSize), first.sliced(jet::kPageSize));
    QString error;
    // The password is masked with the date in the header, so opening this file shows that the mask
    // followed the new date.
    QVERIFY2(JetDatabase::fromBytes(later, QStringLiteral("later.mdb"), kTestPassword, &error),
             qPrintable(error));

    // Without a date the writer never reads the clock.
    QCOMPARE(JetWriter::build(tables, kTestPassword),
             JetWriter::build(tables, kTestPassword, JetWriter::fixedCreationDate()));
}

// An OLE date counts days from its epoch, with the time of day as the fraction: noon adds 0.5 and
// 18:00 adds 0.75.
void TestJetFiles::creationDateIsAnOleDate_data()
{
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<double>("oleDate");
    QTest::newRow("the OLE epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon") << QDateTime(QDate(2008, 2, 13), QTime(12, 0)) << 39491.5;
    QTest::newRow("the fixed date") << JetWriter::fixedCreationDate() << 36526.0;
    // 18:00 at five hours behind UTC must stay 18:00 and give .75. Converted to UTC it would be
    // 23:00, with a fraction of about .958.
    QTest::newRow("time zone kept as written")
        << QDateTime(QDate(2008, 2, 13), QTime(18, 0), Qt::OffsetFromUTC, -5 * 3600) << 39491.75;
    // The whole part is negative but the fraction still counts forward from midnight, so it is
    // taken away: day -1 at 06:00 is -1 - 0.25 = -1.25, not -0.75.
    QTest::newRow("before the epoch, fraction counts forwards")
        << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
}

void TestJetFiles::creationDateIsAnOleDate()
{
    QFETCH(QDateTime, created);
    QFETCH(double, oleDate);
    QCOMPARE(jet::oleDate(created), oleDate);
    // The header keeps the date, and the password masked with it still matches.
    const QByteArray bytes = JetWriter::build({definitionsTable(1)}, kTestPassword, created);
    const auto header = JetHeader::read(bytes);
    QVERIFY(header);
    QCOMPARE(header->creationDate(), oleDate);
    QVERIFY(header->passwordMatches(kTestPassword));
    // Without this check, a match function that accepts everything would pass.
    QVERIFY(!header->passwordMatches(QStringLiteral("Tr1cky")));
}

// The reason column holds a piece of the expected error text, so that a table refused on some
// other ground does not pass.
void TestJetFiles::writerRefusesWhatJetCannotHold_data()
{
    QTest::addColumn<QList<JetTable>>("tables");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    const QStringList one = {QStringLiteral("a")};
    QTest::newRow("text of 256 characters")
        << QList<JetTable>{{QStringLiteral("t"), one, {{QString(256, QLatin1Char('x'))}}}}
        << QString() << "longer than 255";
    QTest::newRow("row with too few values")
        << QList<JetTable>{{QStringLiteral("t"),
                            {QStringLiteral("a"), QStringLiteral("b")},
                            {{QStringLiteral("x")}}}}
        << QString() << "1 values for 2 columns";
    // Lookups ignore case, so two names that differ in nothing else could not be told apart.
    QTest::newRow("column names equal but for case")
        << QList<JetTable>{{QStringLiteral("t"),
                            {QStringLiteral("Name"), QStringLiteral("NAME")},
                            {}}}
        << QString() << "repeated";
    // libmdb reads names as UCS-2, so a surrogate pair would read back as "??".
    QTest::newRow("column name outside the Basic Multilingual Plane")
        << QList<JetTable>{{QStringLiteral("t"), {QStringLiteral("ode\U0001E417u")}, {}}}
        << QString() << "Basic Multilingual Plane";
    QTest::newRow("table name outside the Basic Multilingual Plane")
        << QList<JetTable>{{QStringLiteral("t\U0001F600"), one, {}}} << QString()
        << "not a usable table name";
    QTest::newRow("no columns") << QList<JetTable>{{QStringLiteral("t"), {}, {}}} << QString()
                                << "columns";
    QTest::newRow("table twice") << QList<JetTable>{{QStringLiteral("t"), one, {}},
                                                    {QStringLiteral("T"), one, {}}}
                                 << QString() << "twice";
    QTest::newRow("system table name")
        << QList<JetTable>{{QStringLiteral("MSysObjects"), one, {}}} << QString() << "reserved";
    QTest::newRow("password of 21 characters") << QList<JetTable>{{QStringLiteral("t"), one, {}}}
                                               << QString(21, QLatin1Char('p')) << "at most 20";
    // Each value keeps to the 255 limit, so only their sum is too much: 255 characters of two
    // bytes are 510 bytes, and nine of them make 4590, more than the 4096 bytes of a Jet 4 page.
    QTest::newRow("row longer than a page")
        << QList<JetTable>{{QStringLiteral("t"),
                            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                             QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i")},
                            {QStringList(9, QString(255, QChar(0x4e2d)))}}}
        << QString() << "too long for one page";
}

// An empty array is how build reports a refusal, with the reason in error.
void TestJetFiles::writerRefusesWhatJetCannotHold()
{
    QFETCH(QList<JetTable>, tables);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(JetWriter::build(tables, password, &error).isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Damage ranges from cut and blanked files to random bytes at chosen places. In the files used
// here page 0 is the header, 1 the usage maps, 2 the catalog and 3 the table definition.
void TestJetFiles::damagedFilesRefused_data()
{
    QTest::addColumn<QByteArray>("contents");
    const QByteArray valid = validFileBytes();
    const qsizetype pages = valid.size() / jet::kPageSize;
    // The rows below spoil fixed pages up to number 7 and one in the middle, so a much smaller
    // sample would not have the pages they aim at.
    QVERIFY(pages > 10);

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("half of the header page") << valid.first(jet::kPageSize / 2);
    // Half the size is either a page boundary or the middle of a page, depending on whether the
    // page count is even; 100 bytes further is inside a page both ways.
    QTest::newRow("cut inside a page") << valid.first(valid.size() / 2 + 100);
    // The integer division comes first, so the cut falls on a whole page: 11 pages would leave 5.
    QTest::newRow("cut at a page boundary") << valid.first((pages / 2) * jet::kPageSize);
    QTest::newRow("header only") << valid.first(jet::kPageSize);
    QTest::newRow("zeroed header page") << withZeroedPage(valid, 0);
    QTest::newRow("zeroed usage map page") << withZeroedPage(valid, 1);
    QTest::newRow("zeroed catalog page") << withZeroedPage(valid, 2);
    QTest::newRow("zeroed table definition") << withZeroedPage(valid, 3);
    QTest::newRow("zeroed data page") << withZeroedPage(valid, static_cast<int>(pages / 2));
    QTest::newRow("zeroed last page") << withZeroedPage(valid, static_cast<int>(pages - 1));
    QTest::newRow("catalog without a usage map") << withMissingUsageMap(valid, 2);
    QTest::newRow("table without a usage map") << withMissingUsageMap(valid, 3);
    QTest::newRow("a number whose value lies off the page")
        << brindle::test::withNumberOffThePage(valid);
    QTest::newRow("random bytes") << randomBytes(valid.size(), 1);
    // 23 bytes repeated 400 times make 9200, more than two pages, so the file cannot be refused
    // merely for being too short.
    QTest::newRow("a text file") << QByteArray("VirusList\r\nnetsky.exe\r\n").repeated(400);
    for (quint32 variant = 1; variant <= 8; ++variant) {
        // A genuine header with garbage behind it reaches libmdb itself.
        QByteArray garbage =
            valid.first(jet::kPageSize) + randomBytes(valid.size() - jet::kPageSize, variant);
        garbage[2 * jet::kPageSize] = 0x02; // looks like a table definition
        QTest::addRow("random pages behind a valid header, variant %u", variant) << garbage;
        QByteArray scrambledData = valid;
        // Pages 5, 6 and 7 are overwritten while the header, catalog and table definition stay
        // intact, so the damage may show only once rows are read.
        scrambledData.replace(5 * jet::kPageSize, 3 * jet::kPageSize,
                              randomBytes(3 * jet::kPageSize, variant));
        QTest::addRow("random data pages, variant %u", variant) << scrambledData;
        QByteArray scrambledDefinition = valid;
        // The first 8 bytes of the page are kept, its type byte among them, so it still looks like
        // a table definition and the random contents behind them get parsed.
        scrambledDefinition.replace(3 * jet::kPageSize + 8, jet::kPageSize - 8,
                                    randomBytes(jet::kPageSize - 8, variant));
        QTest::addRow("random table definition, variant %u", variant) << scrambledDefinition;
    }
}

// Refusal may come at either of two points: on opening, or, where the damage lies deeper, on
// reading a column. Both must leave an error text, and neither may reveal the password.
void TestJetFiles::damagedFilesRefused()
{
    QFETCH(QByteArray, contents);
    const QString path = m_folder.filePath(QStringLiteral("damaged.mdb"));
    QFile file(path);
    // The rows share one file name, so the old contents must go, or a short file would keep the
    // tail of a longer one before it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
    // Closing flushes what QFile has buffered; opened earlier, the database could look cut short
    // for the wrong reason.
    file.close();

    QString error;
    const auto database = JetDatabase::open(path, kTestPassword, &error);
    if (database) {
        QStringList values;
        QVERIFY(!database->readColumn(QStringLiteral("Table1"), QStringLiteral("VirusList"), values,
                                      &error));
        // Values read before the damage was met must not be handed over as if they were the whole
        // column.
        QVERIFY(values.isEmpty());
    }
    QVERIFY(!error.isEmpty());
    QVERIFY(!error.contains(kTestPassword));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJetFiles)
#include "tst_jet_files.moc"
