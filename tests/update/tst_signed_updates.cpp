// Signed definition updates against a real HTTP server on 127.0.0.1, with
// keys and signatures made by the real minisign program: what is installed,
// what is refused and why, and what the log says.

#include "support/event_deadline.h"
#include "support/minisign_tool.h"
#include "support/required_input.h"
#include "support/static_folder_server.h"
#include "updater_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using brindle::test::HttpTestServer;
using brindle::test::MinisignKeyPair;
using brindle::test::StaticFolderServer;
using brindle::test::UpdaterFixture;
using Reply = HttpTestServer::Reply;
using Kind = MinisignKeyPair::Kind;

namespace {

const QString kDatabaseFile = QStringLiteral("DatabaseMain12.mdb");
const QString kSignatureFile = QStringLiteral("DatabaseMain12.mdb.minisig");
const QString kAddressFile = QStringLiteral("ServerIP.txt");
const QString kKeyFile = QStringLiteral("UpdateKey.txt");
const QString kAddressDone =
    QStringLiteral("Downloading Latest Live Help Server IP address...  DONE!");
// The spelling has to match the log exactly, mistakes included. The text spans two log lines, so a
// match also shows that the restart hint follows directly.
const QString kDatabaseDone =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates... DONE!\r\n"
                   "Please restart the program for the updates to take affect.");
// The fields minisign writes by default, and a publisher's own words; signed
// now, so that the definitions are not old.
const QString kComment =
    QStringLiteral("timestamp:%1\tfile:DatabaseMain12.mdb\tBrindle definitions, 3 names")
        .arg(QDateTime::currentSecsSinceEpoch());
// Holds the signing time of the installed database in seconds since 1970. The updater writes it
// after a signed install and compares the next signature with it.
const QString kSignedTimeFile = QStringLiteral("DefinitionsSigned.txt");
const QStringList kNewNames = {QStringLiteral("fresh.exe"), QStringLiteral("newer.dll"),
                               QStringLiteral("latest.scr")};

// The path is taken from the fixture's settings because the folder differs in each test.
QString notVerifiedLine(const UpdaterFixture &f)
{
    return u"The database is not verified: no update key is set in " +
           f.settings.filePath(kKeyFile) + u'.';
}

// minisign leaves out leading zeros when it writes a key id into a comment, while the updater's
// log shows all 16 digits. An id of 14 digits gets two zeros in front. Without this the comparison
// would fail now and then, depending on the key.
QString paddedKeyId(const MinisignKeyPair &keys)
{
    return keys.keyIdFromComment().rightJustified(16, u'0');
}

} // namespace

// initTestCase makes the keys before any _data slot runs, so the rows can hold real signatures.
// Each test then sets up a fixture through serveUpdate(), changes what its case needs, runs an
// update and reads the folder, the log and the server's counters.
class TestSignedUpdates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void signedDatabaseIsInstalled_data();
    void signedDatabaseIsInstalled();
    void refusedDatabaseLeavesTheOldOne_data();
    void refusedDatabaseLeavesTheOldOne();
    void withoutKeyTheLogSaysNotVerifiedOnce();
    void unreadableKeyDownloadsNoDatabase_data();
    void unreadableKeyDownloadsNoDatabase();
    void keyFileThatCannotBeReadDownloadsNoDatabase_data();
    void keyFileThatCannotBeReadDownloadsNoDatabase();
    void trustedCommentNamesTheFileAndTime_data();
    void trustedCommentNamesTheFileAndTime();
    void olderDatabaseIsNotInstalledAgain();
    void addressNeedsItsSignatureWithAKey_data();
    void addressNeedsItsSignatureWithAKey();
    void oldDefinitionsAreTold_data();
    void oldDefinitionsAreTold();
    void closeWhileFetchingTheSignature();
    void signedFolderServedByPythonHttpServer();

private:
    // Prepares a complete update: key file, new database, address and, if given, a signature. A
    // test that wants another key file has to write it after this call, which would otherwise
    // overwrite it.
    void serveUpdate(UpdaterFixture &f, const Reply &signature) const;

    std::unique_ptr<MinisignKeyPair> m_ours;
    std::unique_ptr<MinisignKeyPair> m_theirs;
    // The database the server offers. Signatures in the rows are made over exactly these bytes, so
    // the tests must not change it.
    QByteArray m_fresh = UpdaterFixture::database(kNewNames);
};

void TestSignedUpdates::initTestCase()
{
    if (MinisignKeyPair::program().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("minisign is not installed");
    m_ours = std::make_unique<MinisignKeyPair>();
    m_theirs = std::make_unique<MinisignKeyPair>();
    // Both pairs are checked, since a broken second pair would make the "another key" rows fail
    // for the wrong reason.
    QVERIFY2(m_ours->isValid(), qPrintable(m_ours->error()));
    QVERIFY2(m_theirs->isValid(), qPrintable(m_theirs->error()));
}

void TestSignedUpdates::serveUpdate(UpdaterFixture &f, const Reply &signature) const
{
    f.folder.write(kKeyFile, '"' + m_ours->publicKeyLine() + "\"\r\n");
    f.server.serve(kDatabaseFile, Reply{200, m_fresh});
    // The address is served without a signature of its own. Tests about the address add one
    // themselves.
    f.server.serve(kAddressFile, Reply{200, "chat.example.org\r\n", "text/plain"});
    // Status 0 is not an HTTP answer but this file's mark for "serve none". The server then
    // answers 404 by itself.
    if (signature.status != 0)
        f.server.serve(kSignatureFile, signature);
}

void TestSignedUpdates::signedDatabaseIsInstalled_data()
{
    // The kind is passed as a number and turned back into the enum in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("keySetting");
    const QByteArray line = m_ours->publicKeyLine();
    // The rows vary two things: the signature kind, and how the user may have put the key into the
    // file. Quoted, bare and the complete two-line .pub file all have to work.
    QTest::newRow("prehashed, key line as the program writes a value")
        << int(Kind::Prehashed) << '"' + line + "\"\r\n";
    QTest::newRow("legacy kind") << int(Kind::Legacy) << '"' + line + "\"\r\n";
    QTest::newRow("key line unquoted, no line end") << int(Kind::Prehashed) << line;
    QTest::newRow("whole .pub file pasted in") << int(Kind::Prehashed) << m_ours->publicKeyFile();
}

void TestSignedUpdates::signedDatabaseIsInstalled()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, keySetting);
    UpdaterFixture f;
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh, Kind(kind), kComment)});
    // Replaces the quoted key line that serveUpdate() wrote with the form under test.
    f.folder.write(kKeyFile, keySetting);

    QVERIFY(f.runUpdate());

    QVERIFY2(f.folder.read(kDatabaseFile) == m_fresh, "the signed download is installed");
    // The download waits in a file beside the installed database until its signature is checked.
    // After success that file must be gone.
    QCOMPARE(f.strayFiles(), QStringList());
    const QString log = f.narrator.log();
    const QString good = u"The database's signature is good (key id " + paddedKeyId(*m_ours) +
                         u"). Trusted comment: " + kComment;
    // Joining the two texts checks their order as well: the result of the signature check stands
    // on the line right before the completion message.
    QVERIFY2(log.contains(good + u"\r\n" + kDatabaseDone), qPrintable(log));
    QVERIFY2(!log.contains(u"not verified"), qPrintable(log));
    // One request, so the signature is neither skipped nor fetched again.
    QCOMPARE(f.server.requestsFor(kSignatureFile), 1);
    QCOMPARE(f.sound.played, QStringList{QStringLiteral("databasedlok.WAV")});
    QVERIFY(f.scanStatusBox.text().contains(u"Updated database downloaded and installed!"));
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestSignedUpdates::refusedDatabaseLeavesTheOldOne_data()
{
    QTest::addColumn<Reply>("signature");
    // The test puts this between fixed words and a full stop, so it has to be the complete reason
    // and not just a part of it.
    QTest::addColumn<QString>("reason");
    const QByteArray good = m_ours->sign(m_fresh, Kind::Prehashed, kComment);
    const QByteArray octets = "application/octet-stream";

    // The signature is genuine and from the right key, but over another database. It also carries
    // the default file name "signed". The mismatch is still what gets reported, so the signature
    // is checked before the trusted comment's fields are read.
    QTest::newRow("swapped database")
        << Reply{200, m_ours->sign(UpdaterFixture::database({QStringLiteral("x.exe")}))}
        << "its signature does not match it (the file was changed after it was signed, or the "
           "signature belongs to another file)";
    QTest::newRow("unsigned") << Reply{0, {}}
                              << "there is no signature DatabaseMain12.mdb.minisig for it on the "
                                 "update server (the update server answered 404 (Not Found))";
    QTest::newRow("signed with another key")
        << Reply{200, m_theirs->sign(m_fresh)}
        << QString(u"it is signed with another key (key id " + paddedKeyId(*m_theirs) +
                   u") than the update key (key id " + paddedKeyId(*m_ours) + u')');
    // The signature over the database stays intact here. minisign adds a second signature that
    // covers the trusted comment, and that is the one that fails.
    QTest::newRow("trusted comment altered")
        << Reply{200, QByteArray(good).replace(kComment.toUtf8(), "Brindle definitions 2099")}
        << "the trusted comment of its signature is not the one that was signed";
    // Keeps the first line, its line end and 59 characters of the signature line, which in full
    // has 100.
    QTest::newRow("truncated signature")
        << Reply{200, good.left(good.indexOf('\n') + 60)}
        << "its signature is malformed (it ends inside its signature line)";
    // The server announces the full length and stops halfway. For a signature of 300 bytes the log
    // would say 150 of 300.
    QTest::newRow("signature download cut short")
        << Reply{200, good, octets, true, -1, good.size() / 2}
        << QStringLiteral("its signature DatabaseMain12.mdb.minisig could not be fetched (the "
                          "download was cut short: %1 of %2 bytes arrived)")
               .arg(good.size() / 2)
               .arg(good.size());
    // The size is known from the announced length, 1048576 bytes against a limit of 16384, so the
    // message can name both numbers.
    QTest::newRow("1 MB signature")
        << Reply{200, QByteArray(1 << 20, 'A')}
        << "its signature DatabaseMain12.mdb.minisig could not be fetched (the file is 1048576 "
           "bytes long, more than the 16384 bytes allowed)";
    // Without a length there is nothing to refuse in advance. The limit has to be applied while
    // the bytes come in, and the message cannot give the total.
    QTest::newRow("1 MB signature without Content-Length")
        << Reply{200, QByteArray(1 << 20, 'A'), octets, false}
        << "its signature DatabaseMain12.mdb.minisig could not be fetched (the server sent more "
           "than the 16384 bytes allowed)";
    QByteArray garbage(2000, '\0');
    // A fixed formula instead of random numbers, so a failure can be repeated. It begins 11, 48,
    // 85 and, because 37 is odd, goes through all 256 byte values before it repeats.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 37 + 11) % 256);
    QTest::newRow("binary garbage")
        << Reply{200, garbage}
        << "its signature is malformed (its first line does not start with \"untrusted comment: "
           "\")";
    // What a wrongly set up web server may send for a missing file. The status says success, so
    // only the content can show that this is no signature.
    QTest::newRow("HTML page with status 200")
        << Reply{200, "<html><body>It works!</body></html>\n", "text/html"}
        << "its signature is malformed (its first line does not start with \"untrusted comment: "
           "\")";
    QTest::newRow("500") << Reply{500, "broken", "text/html"}
                         << "its signature DatabaseMain12.mdb.minisig could not be fetched (the "
                            "update server answered 500 (Internal Server Error))";
    // The fixture's receive limit of 1.5 s, scaled, told in whole seconds.
    QTest::newRow("never answers")
        << Reply{200, good, octets, true, -1, -1, 0, 1, true}
        << QStringLiteral("its signature DatabaseMain12.mdb.minisig could not be fetched (the "
                          "server stopped answering for %1 seconds)")
               .arg((brindle::test::deadlineMs(1500) + 999) / 1000);
}

// Whatever is wrong with the signature, the outcome must be the same: old database kept, no
// temporary file left, one clear line in the log, and the rest of the update carried on.
void TestSignedUpdates::refusedDatabaseLeavesTheOldOne()
{
    QFETCH(Reply, signature);
    QFETCH(QString, reason);
    UpdaterFixture f;
    serveUpdate(f, signature);
    const QString statusBoxBefore = f.scanStatusBox.text();

    QVERIFY(f.runUpdate());

    QVERIFY2(f.folder.read(kDatabaseFile) == f.installed, "the old database is left byte for byte");
    QCOMPARE(f.strayFiles(), QStringList());
    const QString log = f.narrator.log();
    // The line break in front makes sure that the sentence starts a line of its own.
    QVERIFY2(log.contains(u"\r\nThe downloaded database was refused: " + reason +
                          u". Your current definitions were kept."),
             qPrintable(log));
    QVERIFY2(!log.contains(u"Defininition Updates... DONE!") && !log.contains(u"Please restart") &&
                 !log.contains(u"signature is good"),
             qPrintable(log));
    // The address step still runs after the database was refused, so one failure does not stop the
    // whole update.
    QVERIFY(log.contains(kAddressDone));
    QCOMPARE(f.server.requestsFor(kSignatureFile), 1);
    QCOMPARE(f.scanStatusBox.text(), statusBoxBefore);
    QVERIFY(f.sound.played.isEmpty());
    // A refusal is told in the log only: no "Remote file not found" box.
    QCoreApplication::processEvents();
    // Pending events are processed first, because a box requested through the event loop would
    // otherwise appear only after this check.
    QVERIFY(f.prompts.shown.isEmpty());
}

// An empty key file means that checking is switched off, not that it failed. The database is
// installed, the signature is not even asked for, and the log says so in one line per look at it.
void TestSignedUpdates::withoutKeyTheLogSaysNotVerifiedOnce()
{
    UpdaterFixture f;
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh)});
    f.folder.write(kKeyFile, QByteArray()); // as the default installation ships it

    for (int update = 1; update <= 2; ++update) {
        QVERIFY(f.runUpdate());
        const QString log = f.narrator.log();
        QCOMPARE(log.count(notVerifiedLine(f)), 1);
        QVERIFY2(log.contains(kDatabaseDone), qPrintable(log));
    }
    QCOMPARE(f.server.requestsFor(kSignatureFile), 0);
    QVERIFY(f.folder.read(kDatabaseFile) == m_fresh);
}

void TestSignedUpdates::unreadableKeyDownloadsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("keySetting");
    QTest::addColumn<QString>("problem");
    const QByteArray line = m_ours->publicKeyLine();
    // Gives 55 characters, one fewer than a key line has.
    QTest::newRow("one character short")
        << line.chopped(1) << "the key line is not the 56 characters of base64";
    // The length stays at 56, so this row fails on the character and not on the count.
    QTest::newRow("not base64") << QByteArray(line).replace(5, 1, "*")
                                << "the key line is not the 56 characters of base64";
    // A mix-up that deserves its own message, since a secret key does not belong in the program
    // folder.
    QTest::newRow("the secret key file")
        << m_ours->secretKeyFile() << "it is a minisign secret key";
    QTest::newRow("a signature instead") << m_ours->sign(m_fresh) << "the key line is not";
}

void TestSignedUpdates::unreadableKeyDownloadsNoDatabase()
{
    QFETCH(QByteArray, keySetting);
    QFETCH(QString, problem);
    UpdaterFixture f;
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh)});
    f.folder.write(kKeyFile, keySetting);

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    // The expected problem may be just the beginning of the text in brackets, so the end of the
    // sentence is checked separately below.
    QVERIFY2(log.contains(u"The definition update was refused: the update key in " +
                          f.settings.filePath(kKeyFile) + u" is not a minisign public key (" +
                          problem),
             qPrintable(log));
    QVERIFY2(log.contains(u"). Your current definitions were kept."), qPrintable(log));
    // The key is looked at before anything is fetched. With no usable key the download could not
    // be checked, so it is not started.
    QCOMPARE(f.server.requestsFor(kDatabaseFile), 0);
    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
    QVERIFY(log.contains(kAddressDone));
}

// In these rows something does stand in the key file's place but cannot be read. That must not be
// treated like the empty file, which would install the database unchecked.
void TestSignedUpdates::keyFileThatCannotBeReadDownloadsNoDatabase_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a folder") << "folder"
                              << "it is a folder, not a file";
    QTest::newRow("a link to nothing") << "dangling"
                                       << "it is a link to ";
    QTest::newRow("a link to itself") << "loop"
                                      << "it is a link to ";
    // Opened, it would block the program until someone writes to it.
    QTest::newRow("a named pipe") << "fifo"
                                  << "it is not a regular file";
    QTest::newRow("a file we may not read") << "unreadable"
                                            << "it cannot be opened: ";
}

void TestSignedUpdates::keyFileThatCannotBeReadDownloadsNoDatabase()
{
    QFETCH(QString, how);
    QFETCH(QString, problem);
    UpdaterFixture f;
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh)});
    const QString keyPath = f.folder.path() + u'/' + kKeyFile;
    // serveUpdate() has just written a good key here. It has to go first, because making a folder,
    // link or pipe fails when the name is taken.
    QFile::remove(keyPath);
    if (how == u"folder") {
        QVERIFY(QDir().mkdir(keyPath));
    } else if (how == u"dangling") {
        // The target gone.pub is not created, so the link exists but leads to nothing.
        QVERIFY(QFile::link(f.folder.path() + u"/gone.pub", keyPath));
    } else if (how == u"loop") {
        // Following this link never reaches a file, and opening it fails with an error instead of
        // hanging.
        QVERIFY(QFile::link(keyPath, keyPath));
    } else if (how == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(keyPath).constData(), 0600), 0);
    } else {
        // For root the file would open despite its mode, and the expected refusal could not
        // happen.
        if (geteuid() == 0)
            QSKIP("root reads every file whatever its mode");
        f.folder.write(kKeyFile, '"' + m_ours->publicKeyLine() + "\"\r\n");
        QVERIFY(QFile::setPermissions(keyPath, QFileDevice::WriteOwner));
    }

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    QVERIFY2(log.contains(u"The definition update was refused: the update key file " +
                          f.settings.filePath(kKeyFile) + u" cannot be read (" + problem),
             qPrintable(log));
    QVERIFY2(log.contains(u"). Your current definitions were kept."), qPrintable(log));
    // Shows that the updater did not mistake the unreadable file for a missing key.
    QVERIFY2(!log.contains(u"not verified"), qPrintable(log));
    QCOMPARE(f.server.requestsFor(kDatabaseFile), 0);
    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
}

void TestSignedUpdates::trustedCommentNamesTheFileAndTime_data()
{
    QTest::addColumn<QString>("comment"); // empty: minisign's default
    // The name under which the file was signed. minisign puts it into its default comment, so it
    // matters when the comment column is empty.
    QTest::addColumn<QString>("signedAs");
    QTest::addColumn<QByteArray>("installedTime"); // DefinitionsSigned.txt; empty: none
    QTest::addColumn<QString>("refusal");          // empty: installed
    const QString ours = kDatabaseFile;
    const QByteArray none;
    QTest::newRow("minisign's default") << QString() << ours << none << QString();
    // The recorded time is in 2023 and the signature is made now, so the offered database is the
    // newer one.
    QTest::newRow("minisign's default, newer than installed")
        << QString() << ours << QByteArray("\"1700000000\"\r\n") << QString();
    // Same bytes and the right key, but the signature was made for a file of another name. A
    // signed file must not pass for the release under a name it was not signed for.
    QTest::newRow("minisign's default for another file")
        << QString() << QStringLiteral("DatabaseMain12-BETA-do-not-ship.mdb") << none
        << "its signature was made for the file \"DatabaseMain12-BETA-do-not-ship.mdb\", not for "
           "DatabaseMain12.mdb";
    // The signature itself is good in this row. It is refused because the comment has no file
    // field to check.
    QTest::newRow("free text only")
        << QStringLiteral("Brindle definitions of 2027-03-01") << ours << none
        << "its signature's trusted comment does not name the file (file:DatabaseMain12.mdb)";
    // Without a time the updater could not tell this database from an older one, so a missing time
    // is refused and not taken as new.
    QTest::newRow("the file, no time")
        << QStringLiteral("file:DatabaseMain12.mdb") << ours << none
        << "its signature's trusted comment carries no time of signing (timestamp:...)";
    // One second older than the recorded time, 1772366399 against 1772366400, to test the rule
    // right at its edge.
    QTest::newRow("signed before the installed one")
        << QStringLiteral("timestamp:1772366399\tfile:DatabaseMain12.mdb") << ours
        << QByteArray("\"1772366400\"\r\n")
        << "it was signed on 2026-03-01 11:59:59 UTC, before the installed definitions (signed "
           "on 2026-03-01 12:00:00 UTC): older definitions are never installed again";
    // An equal time is accepted, so the same release can be installed again. Only a strictly
    // earlier one is refused.
    QTest::newRow("signed at the same time as the installed one")
        << QStringLiteral("timestamp:1772366400\tfile:DatabaseMain12.mdb") << ours
        << QByteArray("\"1772366400\"\r\n") << QString();
}

void TestSignedUpdates::trustedCommentNamesTheFileAndTime()
{
    QFETCH(QString, comment);
    QFETCH(QString, signedAs);
    QFETCH(QByteArray, installedTime);
    QFETCH(QString, refusal);
    UpdaterFixture f;
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh, Kind::Prehashed, comment, signedAs)});
    // Without this file there is no earlier time to compare with, as on a first signed install.
    if (!installedTime.isEmpty())
        f.folder.write(kSignedTimeFile, installedTime);

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    if (refusal.isEmpty()) {
        QVERIFY2(log.contains(kDatabaseDone), qPrintable(log));
        QVERIFY(f.folder.read(kDatabaseFile) == m_fresh);
        // The signature's own time is kept for the next update, and dates
        // the database.
        bool number = false;
        // A missing file becomes an empty text here, which is no number, so the check below also
        // fails if nothing was recorded.
        const qint64 signedAt =
            f.settings.readValue(kSignedTimeFile).value_or(QString()).toLongLong(&number);
        QVERIFY(number);
        QCOMPARE(f.definitions.definitionsDate().toSecsSinceEpoch(), signedAt);
    } else {
        QVERIFY2(log.contains(u"\r\nThe downloaded database was refused: " + refusal +
                              u". Your current definitions were kept."),
                 qPrintable(log));
        QVERIFY2(!log.contains(u"signature is good") && !log.contains(u"Please restart"),
                 qPrintable(log));
        QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
        // A refused update must not change the recorded time. Where the row has none, this shows
        // that none was written.
        QCOMPARE(f.folder.read(kSignedTimeFile), installedTime);
        QCOMPARE(f.strayFiles(), QStringList());
    }
}

void TestSignedUpdates::olderDatabaseIsNotInstalledAgain()
{
    // A newer release removed a name (a false positive); the release before
    // it, with its genuine signature, is served again.
    UpdaterFixture f;
    // Both files are genuine and the comment is complete. The fixed time lies before that of
    // kComment, which is taken from the clock at start.
    const QByteArray older = UpdaterFixture::database({QStringLiteral("harmless.exe")});
    const QByteArray olderSignature = m_ours->sign(
        older, Kind::Prehashed, QStringLiteral("timestamp:1772000000\tfile:DatabaseMain12.mdb"));
    // Here the updater records the signing time itself, unlike in the rows above, where the test
    // writes the file. The second update is measured against that record.
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh, Kind::Prehashed, kComment)});
    QVERIFY(f.runUpdate());
    QVERIFY(f.folder.read(kDatabaseFile) == m_fresh);

    // Takes the place of the newer release on the same server, so the second update sees a
    // matching pair of database and signature.
    f.server.serve(kDatabaseFile, Reply{200, older});
    f.server.serve(kSignatureFile, Reply{200, olderSignature});
    QVERIFY(f.runUpdate());

    QVERIFY2(f.narrator.log().contains(u"before the installed definitions"),
             qPrintable(f.narrator.log()));
    QVERIFY2(f.folder.read(kDatabaseFile) == m_fresh, "the newer database stays");
}

void TestSignedUpdates::addressNeedsItsSignatureWithAKey_data()
{
    const QByteArray address = "chat.example.org\r\n";
    QTest::addColumn<QByteArray>("keySetting"); // empty: our key
    QTest::addColumn<Reply>("signature");       // status 0: none served
    QTest::addColumn<QString>("refusal");       // empty: stored
    QTest::newRow("signed by the publisher, minisign's default comment")
        << QByteArray()
        << Reply{200, m_ours->sign(address, Kind::Prehashed, QString(), kAddressFile)} << QString();
    QTest::newRow("no signature") << QByteArray() << Reply{0, {}}
                                  << "there is no signature ServerIP.txt.minisig for it on the "
                                     "update server (the update server answered 404";
    QTest::newRow("a stranger's signature")
        << QByteArray()
        << Reply{200, m_theirs->sign(address, Kind::Prehashed, QString(), kAddressFile)}
        << "it is signed with another key";
    // Signed with the right key, but under the helper's default name "signed", so the comment
    // vouches for another file.
    QTest::newRow("signed as another file")
        << QByteArray() << Reply{200, m_ours->sign(address)}
        << "its signature was made for the file \"signed\", not for ServerIP.txt";
    // The signature would be good, but the key is one character short. The address must then be
    // refused and not stored unchecked.
    QTest::newRow("signed, but the key cannot be read")
        << m_ours->publicKeyLine().chopped(1)
        << Reply{200, m_ours->sign(address, Kind::Prehashed, QString(), kAddressFile)}
        << "the update key cannot be used to check it";
}

void TestSignedUpdates::addressNeedsItsSignatureWithAKey()
{
    QFETCH(QByteArray, keySetting);
    QFETCH(Reply, signature);
    QFETCH(QString, refusal);
    UpdaterFixture f;
    // The database has a good signature, so with a usable key the address is the only thing that
    // can be refused.
    serveUpdate(f, Reply{200, m_ours->sign(m_fresh, Kind::Prehashed, kComment)});
    if (!keySetting.isEmpty())
        f.folder.write(kKeyFile, keySetting);
    if (signature.status != 0)
        f.server.serve(QStringLiteral("ServerIP.txt.minisig"), signature);
    // An address differing from the served one, so that both a wrong store and a missing one can
    // be seen in the file.
    const QByteArray before = "\"chat.old.example.org\"\r\n";
    f.folder.write(kAddressFile, before);

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    if (refusal.isEmpty()) {
        // The server sent the bare name. The updater stores it as a setting, with quotes around
        // it.
        QCOMPARE(f.folder.read(kAddressFile), QByteArray("\"chat.example.org\"\r\n"));
        QVERIFY2(!log.contains(u"server address was not updated"), qPrintable(log));
    } else {
        QCOMPARE(f.folder.read(kAddressFile), before);
        QVERIFY2(log.contains(u"The Live Help server address was not updated: " + refusal),
                 qPrintable(log));
    }
}

// Without a setting, 14 days is still accepted silently and 20 days is told. The last two rows
// turn the outcome round with a setting, one raising the limit and one lowering it.
void TestSignedUpdates::oldDefinitionsAreTold_data()
{
    QTest::addColumn<qint64>("ageDays");
    QTest::addColumn<QByteArray>("setting"); // UpdateStaleDays.txt; empty: none
    QTest::addColumn<bool>("told");
    QTest::newRow("signed today") << qint64(0) << QByteArray() << false;
    QTest::newRow("14 days old") << qint64(14) << QByteArray() << false;
    QTest::newRow("20 days old") << qint64(20) << QByteArray() << true;
    QTest::newRow("20 days old, 30 allowed") << qint64(20) << QByteArray("\"30\"\r\n") << false;
    QTest::newRow("5 days old, 3 allowed") << qint64(5) << QByteArray("\"3\"\r\n") << true;
}

void TestSignedUpdates::oldDefinitionsAreTold()
{
    QFETCH(qint64, ageDays);
    QFETCH(QByteArray, setting);
    QFETCH(bool, told);
    UpdaterFixture f;
    // An hour more than the days, so that the count is whole days.
    const qint64 signedAt = QDateTime::currentSecsSinceEpoch() - ageDays * 86400 - 3600;
    // For 20 days the signature is 1731600 seconds old, that is 20 days and one hour. The seconds
    // the test itself takes cannot push the count to 19 or 21.
    serveUpdate(
        f, Reply{200, m_ours->sign(
                          m_fresh, Kind::Prehashed,
                          QStringLiteral("timestamp:%1\tfile:DatabaseMain12.mdb").arg(signedAt))});
    if (!setting.isEmpty())
        f.folder.write(QStringLiteral("UpdateStaleDays.txt"), setting);

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    const QString line =
        QStringLiteral("The update server's newest definitions are %1 days old.").arg(ageDays);
    QCOMPARE(log.count(line), told ? 1 : 0);
    // When the hint is given, it stands on the line directly before the completion message. The
    // leading condition skips this check for rows that expect no hint.
    QVERIFY2(!told || log.contains(line + u"\r\n" + kDatabaseDone), qPrintable(log));
    QVERIFY(f.folder.read(kDatabaseFile) == m_fresh); // old is no reason to refuse
}

// Closes the updater at its most delicate moment, with the database downloaded and its signature
// still outstanding. The unfinished download must disappear and the installed database stay.
void TestSignedUpdates::closeWhileFetchingTheSignature()
{
    UpdaterFixture f;
    // The last argument makes the server accept the request and never answer, so the update is
    // held at this point for as long as the test needs.
    serveUpdate(f, Reply{200, {}, {}, true, -1, -1, 0, 1, true});
    // Started without waiting for the end, which runUpdate() would do. The next line lets events
    // run until the signature has been asked for.
    f.updater.startUpdate();
    BRINDLE_TRY_COMPARE(f.server.requestsFor(kSignatureFile), 1);
    // The downloaded database waits beside the installed one for its signature.
    QCOMPARE(f.strayFiles().size(), 1);

    // Created after the update has started, so it records only what is emitted from here on.
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);
    f.updater.close();

    QVERIFY(!f.updater.isUpdating());
    QCOMPARE(f.strayFiles(), QStringList());
    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
    // A passing test spends the full second here, since it has to wait in order to show that
    // nothing comes.
    QVERIFY(!ended.wait(1000)); // nothing arrives after the abort
}

void TestSignedUpdates::signedFolderServedByPythonHttpServer()
{
    // The README's publishing steps: a folder with the database, its
    // signature made by `minisign -S` and the address, on a static web server.
    if (StaticFolderServer::python().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("python3 is not installed");
    // The fixture's own server is not used in this test. The setting written below sends the
    // updater to the Python server instead.
    UpdaterFixture f;
    QTemporaryDir site;
    // Writes one file into the published folder under the name the updater will ask for.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(site.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(kDatabaseFile, m_fresh);
    put(kSignatureFile, m_ours->sign(m_fresh, Kind::Prehashed, kComment));
    put(kAddressFile, "chat.example.org\r\n");
    StaticFolderServer server;
    QString error;
    QVERIFY2(server.start(site.path(), &error), qPrintable(error));
    // writeValue() takes the plain value, whereas folder.write() elsewhere writes raw bytes and
    // needs the quotes and line end spelled out.
    f.settings.writeValue(QStringLiteral("UpdateServer.txt"), server.url(QString()).toString());
    // The .pub file goes in exactly as minisign made it, comment line included, as someone
    // following the publishing steps would copy it.
    f.folder.write(kKeyFile, m_ours->publicKeyFile());

    QVERIFY(f.runUpdate());

    const QString log = f.narrator.log();
    QVERIFY2(log.contains(u"Trusted comment: " + kComment + u"\r\n" + kDatabaseDone),
             qPrintable(log));
    QVERIFY(f.folder.read(kDatabaseFile) == m_fresh);
}

QTEST_GUILESS_MAIN(TestSignedUpdates)
#include "tst_signed_updates.moc"
