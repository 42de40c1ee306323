// The brindle-defs tool as scripts use it: create from CSV, dump as CSV,
// the ways to give the password, its failures, and the check of a signed
// database before it is published.

#include "definitions/jet_writer.h"
#include "support/event_deadline.h"
#include "support/minisign_tool.h"
#include "support/required_input.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace brindle;
using brindle::test::MinisignKeyPair;

namespace {

const QString kPassword = QStringLiteral("s3cret word");

// The defaults stand for a tool that didn't finish normally: exit code -1 matches neither success
// nor the codes above 0 that mean a reported failure.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool to its end and gathers exit code and both streams. A null passwordVariable leaves
// the variable unset; an empty one that isn't null would set it to nothing, which is a different
// environment.
Run runTool(const QStringList &arguments, const QString &passwordVariable = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A variable set in the developer's own environment would otherwise reach every run.
    environment.remove(QStringLiteral("BRINDLE_DB_PASSWORD"));
    if (!passwordVariable.isNull())
        environment.insert(QStringLiteral("BRINDLE_DB_PASSWORD"), passwordVariable);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(BRINDLE_DEFS_PATH), arguments);
    // On a timeout, a failed start or a crash the result is the default Run. The QProcess
    // destructor ends a tool that is still running.
    if (!process.waitForFinished(brindle::test::deadlineMs(60000)) ||
        process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// Runs the real tool as a separate process and judges it by exit code, the two output streams and
// the files left behind. Tests write their inputs before use, so none depends on what an earlier
// one left in m_folder; a name such as bad.csv is written again with other content. Only the
// verify test needs minisign.
class TestBrindleDefs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createThenDump();
    void passwordSources_data();
    void passwordSources();
    void creationDateMakesTheBuildRepeatable();
    void helpIsNoError_data();
    void helpIsNoError();
    void failuresGiveOneLine_data();
    void failuresGiveOneLine();
    void verifyChecksAsTheUpdaterDoes_data();
    void verifyChecksAsTheUpdaterDoes();

private:
    // Gives back the file's path, ready to pass to the tool. qFatal() ends the whole program on
    // failure, so callers need no check.
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_folder;
    QString m_database;
    // Made in the data function and kept here, because verifyChecksAsTheUpdaterDoes() signs with
    // the same publisher key for one of its rows. Null when minisign isn't found.
    std::unique_ptr<MinisignKeyPair> m_publisher;
    std::unique_ptr<MinisignKeyPair> m_stranger;
};

QString TestBrindleDefs::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return file.fileName();
}

void TestBrindleDefs::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_database = m_folder.filePath(QStringLiteral("defs.mdb"));
}

void TestBrindleDefs::createThenDump()
{
    // The rows cover the harder parts of CSV: a comma in a quoted text, an apostrophe, an empty
    // field, doubled quotes, a character of two UTF-8 bytes and a line break inside a value.
    const QByteArray definitions =
        "VirusList,NameOfItem,TypeofFile,Severity,Description\r\n"
        "msblast.exe,W32.Blaster,Worm,High,\"Spreads through DCOM RPC, then restarts\"\r\n"
        "o'brien.exe,Quote test,Trojan,,\"says \"\"hi\"\"\"\r\n"
        "no\xc3\xabl.exe,,Virus,Low,\"two\r\nlines\"\r\n";
    // Bare line feeds here; the dump below gives CR LF, so this source doesn't come back byte for
    // byte.
    const QByteArray exclusions = "field1\n/proc/\n/sys/\n";
    const QString main = write(QStringLiteral("main.csv"), definitions);
    const QString bad = write(QStringLiteral("bad.csv"), exclusions);

    const Run create = runTool({QStringLiteral("create"), m_database, QStringLiteral("--password"),
                                kPassword, QStringLiteral("--table"), QStringLiteral("Table1"),
                                QStringLiteral("--csv"), main, QStringLiteral("--table"),
                                QStringLiteral("badname"), QStringLiteral("--csv"), bad});
    QCOMPARE(create.exitCode, 0);
    QVERIFY(create.err.isEmpty());

    // The dump gives the source back, byte for byte when the source is in
    // the dump's own form (CR LF, quotes only where needed).
    const Run dump = runTool({QStringLiteral("dump"), m_database, QStringLiteral("--password"),
                              kPassword, QStringLiteral("--table"), QStringLiteral("table1")});
    // The table was created as Table1 and asked for as table1: names are found whatever their
    // case.
    QCOMPARE(dump.exitCode, 0);
    QCOMPARE(dump.out, definitions);
    const Run dumpExclusions =
        runTool({QStringLiteral("dump"), m_database, QStringLiteral("--password"), kPassword,
                 QStringLiteral("--table"), QStringLiteral("BADNAME")});
    QCOMPARE(dumpExclusions.out, QByteArray("field1\r\n/proc/\r\n/sys/\r\n"));
}

void TestBrindleDefs::passwordSources_data()
{
    QTest::addColumn<QStringList>("passwordArguments");
    QTest::addColumn<QString>("passwordVariable");
    // Rows leave unused sources empty: an empty passwordFile means no file, a null variable means
    // none is set.
    QTest::addColumn<QByteArray>("passwordFile");
    QTest::addColumn<QString>("expectedPassword");
    QTest::newRow("on the command line") << QStringList{QStringLiteral("--password"), kPassword}
                                         << QString() << QByteArray() << kPassword;
    QTest::newRow("in the environment") << QStringList() << kPassword << QByteArray() << kPassword;
    QTest::newRow("in a plain file")
        << QStringList() << QString() << QByteArray("s3cret word\n") << kPassword;
    // Quotes and CR LF are the form of a setting file; neither is part of the password.
    QTest::newRow("in a setting file, quoted")
        << QStringList() << QString() << QByteArray("\"s3cret word\"\r\n") << kPassword;
    // The file is read as the program reads the setting, so the database
    // opens with the password the program will use.
    QTest::newRow("in a setting file, the last value")
        << QStringList() << QString() << QByteArray("\"old\"\r\n\"s3cret word\"\r\n") << kPassword;
    // A line break alone counts as no value, so the default applies, not an empty password.
    QTest::newRow("a setting file without a value gives the default")
        << QStringList() << QString() << QByteArray("\r\n") << QStringLiteral("pelltower9");
    QTest::newRow("the command line wins over the environment")
        << QStringList{QStringLiteral("--password"), kPassword} << QStringLiteral("other")
        << QByteArray() << kPassword;
}

void TestBrindleDefs::passwordSources()
{
    QFETCH(QStringList, passwordArguments);
    QFETCH(QString, passwordVariable);
    QFETCH(QByteArray, passwordFile);
    if (!passwordFile.isEmpty())
        passwordArguments = {QStringLiteral("--password-file"),
                             write(QStringLiteral("DatabasePassword.txt"), passwordFile)};
    const QString csv = write(QStringLiteral("one.csv"), "regcode\r\nClaria\r\n");
    // Every row creates the same file again, so create has to replace an existing database.
    const QString database = m_folder.filePath(QStringLiteral("sources.mdb"));
    QCOMPARE(runTool(QStringList{QStringLiteral("create"), database} + passwordArguments +
                         QStringList{QStringLiteral("--table"), QStringLiteral("table1"),
                                     QStringLiteral("--csv"), csv},
                     passwordVariable)
                 .exitCode,
             0);
    // The dump gets the expected password on the command line whatever source create used. It
    // opens only if the two passwords are the same, which shows what create took.
    QFETCH(QString, expectedPassword);
    const Run dump =
        runTool({QStringLiteral("dump"), database, QStringLiteral("--password"), expectedPassword,
                 QStringLiteral("--table"), QStringLiteral("table1")});
    QCOMPARE(dump.exitCode, 0);
    QCOMPARE(dump.out, QByteArray("regcode\r\nClaria\r\n"));
}

// With the same CSV, password and --created time, two files have to match byte for byte; another
// time has to show in the bytes.
void TestBrindleDefs::creationDateMakesTheBuildRepeatable()
{
    const QString csv =
        write(QStringLiteral("repeat.csv"), "VirusList\r\nmsblast.exe\r\nnetsky.exe\r\n");
    const auto create = [&](const QString &file, const QString &created) {
        QStringList arguments{QStringLiteral("create"), m_folder.filePath(file),
                              QStringLiteral("--password"), kPassword};
        if (!created.isEmpty())
            arguments << QStringLiteral("--created") << created;
        arguments << QStringLiteral("--table") << QStringLiteral("Table1")
                  << QStringLiteral("--csv") << csv;
        return runTool(arguments).exitCode;
    };
    // An unreadable file gives empty bytes, hence the check below that first.mdb isn't empty: two
    // missing files would compare equal.
    const auto bytes = [this](const QString &file) {
        QFile database(m_folder.filePath(file));
        return database.open(QIODevice::ReadOnly) ? database.readAll() : QByteArray();
    };
    QCOMPARE(create(QStringLiteral("first.mdb"), QStringLiteral("2000-01-01T00:00:00Z")), 0);
    QCOMPARE(create(QStringLiteral("second.mdb"), QStringLiteral("2000-01-01T00:00:00Z")), 0);
    QVERIFY(!bytes(QStringLiteral("first.mdb")).isEmpty());
    QCOMPARE(bytes(QStringLiteral("second.mdb")), bytes(QStringLiteral("first.mdb")));
    QCOMPARE(create(QStringLiteral("other.mdb"), QStringLiteral("2008-02-13T09:30:00")), 0);
    QVERIFY(bytes(QStringLiteral("other.mdb")) != bytes(QStringLiteral("first.mdb")));

    // A time that can't be read ends with code 2, and no database is left.
    QCOMPARE(create(QStringLiteral("bad.mdb"), QStringLiteral("yesterday")), 2);
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("bad.mdb"))));
}

void TestBrindleDefs::helpIsNoError_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("long") << QStringLiteral("--help");
    QTest::newRow("short") << QStringLiteral("-h");
}

// Help asked for is an answer, on standard output, not a usage error.
void TestBrindleDefs::helpIsNoError()
{
    QFETCH(QString, option);
    const Run run = runTool({option});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("usage: brindle-defs create"));
    QVERIFY(run.out.contains("brindle-defs hash [--members] FILE..."));
    QCOMPARE(run.err, QByteArray());
}

void TestBrindleDefs::failuresGiveOneLine_data()
{
    // An argument that begins with "@" stands for a file the test body makes or names; the real
    // path is put in there.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password")
        << QStringList{QStringLiteral("dump"),       QStringLiteral("@db"),
                       QStringLiteral("--password"), QStringLiteral("guess"),
                       QStringLiteral("--table"),    QStringLiteral("Table1")}
        << "password is wrong";
    QTest::newRow("no password for a protected file")
        << QStringList{QStringLiteral("dump"), QStringLiteral("@db"), QStringLiteral("--table"),
                       QStringLiteral("Table1")}
        << "password is wrong";
    QTest::newRow("not a Jet 4 database")
        << QStringList{QStringLiteral("dump"),       QStringLiteral("@text"),
                       QStringLiteral("--password"), kPassword,
                       QStringLiteral("--table"),    QStringLiteral("Table1")}
        << "not a Jet database";
    QTest::newRow("missing table")
        << QStringList{QStringLiteral("dump"),       QStringLiteral("@db"),
                       QStringLiteral("--password"), kPassword,
                       QStringLiteral("--table"),    QStringLiteral("Table9")}
        << "has no table \"Table9\"";
    QTest::newRow("missing file") << QStringList{QStringLiteral("dump"),
                                                 QStringLiteral("@nowhere"),
                                                 QStringLiteral("--password"),
                                                 kPassword,
                                                 QStringLiteral("--table"),
                                                 QStringLiteral("Table1")}
                                  << "is missing";
    // The file's second line has a letter right after a closing quote. The message has to name
    // that line.
    QTest::newRow("malformed CSV")
        << QStringList{QStringLiteral("create"), QStringLiteral("@out"),  QStringLiteral("--table"),
                       QStringLiteral("t"),      QStringLiteral("--csv"), QStringLiteral("@badcsv")}
        << "line 2";
    // The header a,b makes 2 columns and the row "only" brings 1 value.
    QTest::newRow("row of another width")
        << QStringList{QStringLiteral("create"), QStringLiteral("@out"),  QStringLiteral("--table"),
                       QStringLiteral("t"),      QStringLiteral("--csv"), QStringLiteral("@ragged")}
        << "1 values for 2 columns";
    QTest::newRow("unknown option") << QStringList{QStringLiteral("dump"), QStringLiteral("@db"),
                                                   QStringLiteral("--pasword"), kPassword}
                                    << "usage";
    QTest::newRow("verify without a key")
        << QStringList{QStringLiteral("verify"), QStringLiteral("@db"),
                       QStringLiteral("--password"), kPassword}
        << "usage";
    // --key-file belongs to verify. A known option given to the wrong command is a usage error,
    // not something to ignore.
    QTest::newRow("a key given to dump")
        << QStringList{QStringLiteral("dump"),       QStringLiteral("@db"),
                       QStringLiteral("--password"), kPassword,
                       QStringLiteral("--table"),    QStringLiteral("Table1"),
                       QStringLiteral("--key-file"), QStringLiteral("@db")}
        << "usage";
}

void TestBrindleDefs::failuresGiveOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(JetWriter::write(
        m_folder.filePath(QStringLiteral("fail.mdb")),
        {{QStringLiteral("Table1"), {QStringLiteral("VirusList")}, {{QStringLiteral("x.exe")}}}},
        kPassword));
    // text.mdb is 11 bytes repeated 1000 times, 11000 in all and more than a 4096-byte Jet 4 page,
    // so it is refused for its content and not for being tiny.
    const QHash<QString, QString> files = {
        {QStringLiteral("@db"), m_folder.filePath(QStringLiteral("fail.mdb"))},
        {QStringLiteral("@text"),
         write(QStringLiteral("text.mdb"), QByteArray("VirusList\r\n").repeated(1000))},
        {QStringLiteral("@nowhere"), m_folder.filePath(QStringLiteral("nowhere.mdb"))},
        {QStringLiteral("@out"), m_folder.filePath(QStringLiteral("out.mdb"))},
        {QStringLiteral("@badcsv"), write(QStringLiteral("bad.csv"), "a\r\n\"b\"c\r\n")},
        {QStringLiteral("@ragged"), write(QStringLiteral("ragged.csv"), "a,b\r\nonly\r\n")},
    };
    // An argument found in the map becomes its path; the others stay, as value() falls back to the
    // argument itself.
    for (QString &argument : arguments)
        argument = files.value(argument, argument);

    const Run run = runTool(arguments);
    // Greater than 0, not just nonzero: a crash gives -1 from runTool() and has to fail here.
    QVERIFY(run.exitCode > 0);
    QVERIFY(run.out.isEmpty());
    // Together with the next check: a single line feed, and that at the very end, so one complete
    // line.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    // Messages may end up in a log, so the password must not appear, even in rows where it was
    // right.
    QVERIFY(!run.err.contains(kPassword.toUtf8()));
    // The create rows share this path; a failed create leaves no file, not even a partial one.
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("out.mdb"))));
}

// Each row gives what would be published, a database with its signature, then the key and options,
// and the verdict expected from the tool. The text in the last column shows which check has to
// speak, so a refusal for another reason fails the row.
void TestBrindleDefs::verifyChecksAsTheUpdaterDoes_data()
{
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<QByteArray>("signature"); // empty: none beside the database
    QTest::addColumn<QByteArray>("keyFile");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told"); // on standard output for 0, else on standard error
    if (MinisignKeyPair::program().isEmpty())
        return; // the test itself says why it is skipped
    m_publisher = std::make_unique<MinisignKeyPair>();
    m_stranger = std::make_unique<MinisignKeyPair>();
    QVERIFY2(m_publisher->isValid() && m_stranger->isValid(), qPrintable(m_publisher->error()));

    // Two rows, which is where "2 definitions" in the expected output comes from.
    const QByteArray database =
        JetWriter::build({{QStringLiteral("Table1"),
                           {QStringLiteral("VirusList")},
                           {{QStringLiteral("a.exe")}, {QStringLiteral("b.exe")}}}},
                         kPassword);
    // Same table name, column and password as the first database, so only the signature check can
    // object to it.
    const QByteArray other = JetWriter::build(
        {{QStringLiteral("Table1"), {QStringLiteral("VirusList")}, {{QStringLiteral("c.exe")}}}},
        kPassword);
    // The file field has to be the name the test body gives the database, DatabaseMain12.mdb; a
    // tab parts the fields.
    const QString comment =
        QStringLiteral("timestamp:1772366400\tfile:DatabaseMain12.mdb\tdefinitions of 1 March");
    const QByteArray signature =
        m_publisher->sign(database, MinisignKeyPair::Kind::Prehashed, comment);
    const QByteArray pub = m_publisher->publicKeyFile();
    const QStringList password{QStringLiteral("--password"), kPassword};
    // Padded with zeros on the left to 16 digits: an id of 15 characters gets one "0" in front to
    // match the tool's output.
    const QString id = m_publisher->keyIdFromComment().rightJustified(16, u'0');

    QTest::newRow("signed, the publisher's .pub file")
        << database << signature << pub << password << 0
        << QString(u"signed with key " + id + u", 2 definitions\ntrusted comment: " + comment);
    // Here the key is only the key line, in quotes and with CR LF, not the whole .pub file. Both
    // key forms and both kinds of signature have to be accepted.
    QTest::newRow("legacy kind, an UpdateKey.txt setting as the program writes it")
        << database << m_publisher->sign(database, MinisignKeyPair::Kind::Legacy, comment)
        << '"' + m_publisher->publicKeyLine() + "\"\r\n"
        << password << 0 << QString(u"trusted comment: " + comment);
    // Nothing lies beside the database; the test body makes the signature file and puts its path
    // in for @elsewhere.
    QTest::newRow("signature named by --signature")
        << database << QByteArray() << pub
        << password + QStringList{QStringLiteral("--signature"), QStringLiteral("@elsewhere")} << 0
        << QStringLiteral("2 definitions");
    QTest::newRow("another database")
        << other << signature << pub << password << 1 << "its signature does not match it";
    // This signature has the default comment, which the next row shows to be refused as well. The
    // message here is about the key, so the key is checked first.
    QTest::newRow("another key") << database << m_stranger->sign(database) << pub << password << 1
                                 << "it is signed with another key";
    // The signature matches the database and the key, yet it must also have been made for this
    // file name.
    QTest::newRow("signed as another file")
        << database << m_publisher->sign(database) << pub << password << 1
        << "its signature was made for the file \"signed\", not for DatabaseMain12.mdb";
    QTest::newRow("no time of signing")
        << database
        << m_publisher->sign(database, MinisignKeyPair::Kind::Prehashed,
                             QStringLiteral("file:DatabaseMain12.mdb"))
        << pub << password << 1 << "carries no time of signing";
    QTest::newRow("no signature") << database << QByteArray() << pub << password << 1
                                  << "cannot read";
    // The signature is good, so the refusal has to come from opening the database with the
    // password given.
    QTest::newRow("signed, but not with the installation's password")
        << database << signature << pub
        << QStringList{QStringLiteral("--password"), QStringLiteral("other")} << 1
        << "password is wrong";
    // The message has to say that a secret key was given, not just that the key can't be read.
    QTest::newRow("the secret key given as the key")
        << database << signature << m_publisher->secretKeyFile() << password << 1 << "secret key";
}

void TestBrindleDefs::verifyChecksAsTheUpdaterDoes()
{
    // Comes before the first QFETCH: without minisign the data function added no rows, so there is
    // nothing to fetch.
    if (MinisignKeyPair::program().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("minisign is not installed");
    QFETCH(QByteArray, database);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, keyFile);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    // A new folder for each row, so no signature file from an earlier row lies beside the
    // database.
    QTemporaryDir site;
    const QString file = site.filePath(QStringLiteral("DatabaseMain12.mdb"));
    auto put = [](const QString &path, const QByteArray &bytes) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    };
    put(file, database);
    // The database's name plus .minisig is where the tool looks when --signature isn't given.
    if (!signature.isEmpty())
        put(file + QStringLiteral(".minisig"), signature);
    const qsizetype elsewhere = options.indexOf(QStringLiteral("@elsewhere"));
    if (elsewhere >= 0) {
        // Not the default name, so the tool can find this signature only through the option.
        options[elsewhere] = site.filePath(QStringLiteral("signed-elsewhere.minisig"));
        put(options[elsewhere], m_publisher->sign(database, MinisignKeyPair::Kind::Prehashed,
                                                  QString(), QStringLiteral("DatabaseMain12.mdb")));
    }
    const QString key = site.filePath(QStringLiteral("key"));
    put(key, keyFile);

    const Run run = runTool(
        QStringList{QStringLiteral("verify"), file, QStringLiteral("--key-file"), key} + options);

    QCOMPARE(run.exitCode, exitCode);
    const QByteArray said = exitCode == 0 ? run.out : run.err;
    QVERIFY2(QString::fromUtf8(said).contains(told), said.constData());
    QVERIFY((exitCode == 0 ? run.err : run.out).isEmpty());
}

QTEST_GUILESS_MAIN(TestBrindleDefs)
#include "tst_brindle_defs.moc"
