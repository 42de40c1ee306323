// The updater against a real HTTP server on 127.0.0.1 that answers well and
// badly: what ends up in the program folder, and what the log says.

#include "definitions/definition_database.h"
#include "support/damaged_jet.h"
#include "support/event_deadline.h"
#include "support/required_input.h"
#include "support/static_folder_server.h"
#include "updater_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindle;
using brindle::test::HttpTestServer;
using brindle::test::StaticFolderServer;
using brindle::test::UpdaterFixture;

namespace {

using Reply = HttpTestServer::Reply;

// These names are both what the test server is asked for and what the files are called in the
// program folder.
const QString kDatabaseFile = QStringLiteral("DatabaseMain12.mdb");
const QString kAddressFile = QStringLiteral("ServerIP.txt");
// The address's DONE! is written at once, before the database line, not
// when the address arrives.
const QString kStartLines =
    QStringLiteral("Connecting to Update Service.\r\nBeginning Updates...\r\n"
                   "Downloading Latest Live Help Server IP address...\r\n"
                   "Downloading Latest Live Help Server IP address...  DONE!\r\n"
                   "Downloading Latest Antivirus / Antispyware Defininition Updates...");
// Repeats the open last line of kStartLines in full: the updater adds a new line with DONE! and
// does not complete the old one. The texts are compared letter for letter, spelling and double
// spaces included, so a change to the updater's wording has to be made here too.
const QString kDatabaseDone =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates... DONE!\r\n"
                   "Please restart the program for the updates to take affect.");
const QString kStatusBoxLine =
    QStringLiteral("Updated database downloaded and installed! Please restart the program  for "
                   "updates to take affect.");
// The order counts: the list loaded from the installed database is compared name by name.
const QStringList kNewNames = {QStringLiteral("fresh.exe"), QStringLiteral("newer.dll"),
                               QStringLiteral("latest.scr")};

// The server sends the bare host name. The updater stores it in quotes, so the tests look for
// "chat.example.org" with the quotes and a line end in the file.
Reply goodAddress()
{
    return Reply{200, "chat.example.org\r\n", "text/plain"};
}

} // namespace

// Each test builds its own UpdaterFixture, tells its server what to reply for each file name, and
// runs an update. runUpdate() takes an update through to its end; tests that step in halfway call
// startUpdate() and wait for a request or for progress themselves. The database and the address
// are separate downloads, and much of what is checked is that the failure of one leaves the
// other's result alone.
class TestDefinitionUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodUpdateInstallsDatabase_data();
    void goodUpdateInstallsDatabase();
    void failedDatabaseDownloadKeepsOldFile_data();
    void failedDatabaseDownloadKeepsOldFile();
    void refusedConnectionIsLogged();
    void addressIsWrittenOnlyWhenPlausible_data();
    void addressIsWrittenOnlyWhenPlausible();
    void noUpdateServer_data();
    void noUpdateServer();
    void secondStartWhileRunningIsRefused();
    void closeAbortsAndRemovesPartialFile();
    void closeLetsTheAddressArrive();
    void redirectToAnotherServerIsNotFollowed();
    void redirectOnTheSameServerIsFollowed();
    void busyServerIsAskedAgainNoSoonerThanItAsks_data();
    void busyServerIsAskedAgainNoSoonerThanItAsks();
    void folderServedByPythonHttpServer();
};

// As the rows use them, a Reply's fields are status, body, content type, whether Content-Length is
// sent, a false length to send (-1 for the true one), the number of bytes after which to cut (-1
// for none), the pause between pieces in milliseconds, the piece size, whether to stay silent, a
// Location, and further header lines.
void TestDefinitionUpdater::goodUpdateInstallsDatabase_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("busyBar");
    const QByteArray fresh = UpdaterFixture::database(kNewNames);
    QTest::newRow("whole") << Reply{200, fresh} << false;
    // Pieces of 2048 bytes, 30 ms apart: each pause is far below the receive limit of 1.5 s, which
    // must start anew whenever data arrives.
    QTest::newRow("dripping slowly, but never pausing long")
        << Reply{200, fresh, "application/octet-stream", true, -1, -1, 30, 2048} << false;
    // Without the header the full size is not known beforehand, so progress is reported with a
    // maximum of 0, the value that makes a Qt progress bar show itself as busy.
    QTest::newRow("no Content-Length")
        << Reply{200, fresh, "application/octet-stream", false} << true;
}

void TestDefinitionUpdater::goodUpdateInstallsDatabase()
{
    QFETCH(Reply, reply);
    QFETCH(bool, busyBar);
    UpdaterFixture f;
    f.server.serve(kDatabaseFile, reply);
    f.server.serve(kAddressFile, goodAddress());
    QSignalSpy progress(&f.updater, &DefinitionUpdater::progressChanged);

    QVERIFY(f.runUpdate());

    QVERIFY2(f.folder.read(kDatabaseFile) == reply.body, "the download is installed byte for byte");
    QStringList loaded;
    // Opens the installed file with the program's own reader and the fixture's password, so the
    // bytes are shown to be usable as well as equal.
    QVERIFY(
        DefinitionDatabase(f.folder.path(), UpdaterFixture::password()).loadDefinitionList(loaded));
    QCOMPARE(loaded, kNewNames); // what the next start loads
    QCOMPARE(f.folder.read(kAddressFile), QByteArray("\"chat.example.org\"\r\n"));
    // The download is staged in a file of its own first; nothing of it may be left in the folder
    // after the install.
    QCOMPARE(f.strayFiles(), QStringList());

    const QString log = f.narrator.log();
    QVERIFY2(log.startsWith(kStartLines), qPrintable(log));
    // The leading full stop and line end belong to the line before, which shows that the DONE!
    // text starts on a line of its own.
    QVERIFY2(log.endsWith(u".\r\n" + kDatabaseDone), qPrintable(log));
    QCOMPARE(log.count(u"IP address...  DONE!"), 1);
    QVERIFY(f.scanStatusBox.text().endsWith(u"\r\n" + kStatusBoxLine));
    QCOMPARE(f.sound.played, QStringList{QStringLiteral("databasedlok.WAV")});
    QVERIFY(f.prompts.shown.isEmpty());

    // The signal carries the bytes received and then the maximum. For a body of 8192 bytes the
    // last one must say 8192 of 8192, or have a maximum of 0 when no length was sent.
    const QList<QVariant> last = progress.constLast();
    const int size = int(reply.body.size());
    QCOMPARE(last.at(1).toInt(), busyBar ? 0 : size);
    if (!busyBar)
        QCOMPARE(last.at(0).toInt(), size);
    // The header block shown to the user must have the length exactly when the server sent it.
    QCOMPARE(f.updater.headerBlock().contains(u"Content-Length: " + QString::number(size)),
             !busyBar);
}

// The warned column is true where the server's final answer is an error status or a 3xx that is
// not followed; those bring up a message box besides the log. Refused redirects, broken transfers
// and unusable files are told in the log alone.
void TestDefinitionUpdater::failedDatabaseDownloadKeepsOldFile_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("warned");
    const QByteArray fresh = UpdaterFixture::database(kNewNames);
    const qint64 size = fresh.size();
    const QByteArray octets = "application/octet-stream";

    QTest::newRow("404") << Reply{404, "missing", "text/html"}
                         << "the update server answered 404 (Not Found)" << true;
    QTest::newRow("403") << Reply{403, "go away", "text/html"}
                         << "the update server answered 403 (Forbidden)" << true;
    QTest::newRow("500") << Reply{500, "broken", "text/html"}
                         << "the update server answered 500 (Internal Server Error)" << true;
    // A 3xx that is not a redirect the download follows is the answer, even
    // with a Location header; its body must never reach the staged file.
    for (const int status : {300, 342})
        QTest::addRow("%d with a Location", status)
            << Reply{status, "<html>elsewhere</html>",      "text/html", true, -1, -1, 0, 1,
                     false,  "http://127.0.0.1:9/elsewhere"}
            << QStringLiteral("the update server answered ") + QString::number(status) << true;
    // Content-Length still promises the whole file, so a single missing byte must be noticed. For
    // a file of 8192 bytes the cuts come after 0, 1, 4096 and 8191 bytes.
    for (const qint64 cut : {qint64(0), qint64(1), size / 2, size - 1})
        QTest::addRow("cut after %lld of %lld bytes", cut, size)
            << Reply{200, fresh, octets, true, -1, cut} << "the download was cut short" << false;
    // All of the file arrives, but 100 bytes fewer than promised, which looks the same as a cut.
    QTest::newRow("Content-Length too long")
        << Reply{200, fresh, octets, true, size + 100} << "the download was cut short" << false;
    // The HTTP client stops reading at the promised length, so the transfer counts as complete
    // though 4096 bytes are lacking. Only the test load of the file can find this out.
    QTest::newRow("Content-Length too short")
        << Reply{200, fresh, octets, true, size - 4096}
        << "the downloaded file is not a usable definition database" << false;
    // With no length given, the closing of the connection is the normal end of the body. Half a
    // file then looks like a whole one, and again the test load has to refuse it.
    QTest::newRow("cut, no Content-Length")
        << Reply{200, fresh, octets, false, -1, size / 2}
        << "the downloaded file is not a usable definition database" << false;
    QTest::newRow("HTML page with status 200")
        << Reply{200, "<html><body>Welcome to nginx!</body></html>", "text/html"}
        << "the downloaded file is not a usable definition database" << false;
    // A sound database with the right password; only the table the program reads from is absent.
    QTest::newRow("database without Table1")
        << Reply{200,
                 JetWriter::build({{QStringLiteral("Other"), {QStringLiteral("VirusList")}, {}}},
                                  UpdaterFixture::password())}
        << "the downloaded file is not a usable definition database" << false;
    // Where the download is not signed, the password and the test load are
    // all that stand between the server and the program.
    QTest::newRow("database without a password")
        << Reply{200, JetWriter::build({{QStringLiteral("Table1"),
                                         {QStringLiteral("VirusList")},
                                         {{QStringLiteral("a.exe")}}}},
                                       QString())}
        << "the downloaded file is not a usable definition database" << false;
    // Password, table and column are all right here, so the refusal has to come from reading the
    // rows, and reading them must not bring the program down.
    QTest::newRow("a row that points libmdb off its page")
        << Reply{200, brindle::test::withNumberOffThePage(
                          JetWriter::build({{QStringLiteral("Table1"),
                                             {QStringLiteral("VirusList")},
                                             {{QStringLiteral("a.exe")}}}},
                                           UpdaterFixture::password()))}
        << "the downloaded file is not a usable definition database" << false;
    // The table is as it should be, so nothing but the password is left to refuse this one.
    QTest::newRow("another password")
        << Reply{200,
                 JetWriter::build({{QStringLiteral("Table1"), {QStringLiteral("VirusList")}, {}}},
                                  QStringLiteral("not ours"))}
        << "the downloaded file is not a usable definition database" << false;
    // The fixture's receive limit of 1.5 s, scaled, told in whole seconds.
    const QString stalled = QStringLiteral("the server stopped answering for %1 seconds")
                                .arg((brindle::test::deadlineMs(1500) + 999) / 1000);
    // The pause and the limit go through the same scaling, so 5 s stays longer than 1.5 s on a
    // slow machine. The seconds in the text are rounded up: unscaled, (1500 + 999) / 1000 gives 2.
    QTest::newRow("headers, then silence")
        << Reply{200, fresh, octets, true, -1, -1, brindle::test::deadlineMs(5000), 4096} << stalled
        << false;
    // Not even a status line comes, and the same limit has to end the wait.
    QTest::newRow("never answers")
        << Reply{200, fresh, octets, true, -1, -1, 0, 1, true} << stalled << false;
    // Never a pause long enough for the receive limit, but no end either:
    // the fixture's overall limit of 6 s, scaled, ends it.
    QTest::newRow("drips a byte at a time")
        << Reply{200, fresh, octets, true, -1, -1, 100, 1}
        << QStringLiteral("the download did not finish within %1 seconds")
               .arg((brindle::test::deadlineMs(6000) + 999) / 1000)
        << false;
    // The message names the refused address in full, so that the log tells where the server wanted
    // to send the download.
    QTest::newRow("redirected to another server")
        << Reply{302, "moved", "text/html", true,  -1,
                 -1,  0,       1,           false, "http://127.0.0.2:9/updates/DatabaseMain12.mdb"}
        << "the update server redirected the download to "
           "http://127.0.0.2:9/updates/DatabaseMain12.mdb, another server; only redirects on the "
           "same server are followed"
        << false;
    // The Location is a path, so it stays on the same server, but it leads back to the file that
    // redirects. Three redirects are followed and the fourth ends the download.
    QTest::newRow("redirected in a loop on the same server")
        << Reply{302, "moved", "text/html", true,  -1,
                 -1,  0,       1,           false, "/updates/DatabaseMain12.mdb"}
        << "the update server redirected the download more than 3 times" << false;
    // An hour is more than the updater is willing to wait, so the 429 becomes the final answer.
    // The shorter waits are tested in busyServerIsAskedAgainNoSoonerThanItAsks().
    QTest::newRow("busy, and asks for a wait too long")
        << Reply{429, "busy", "text/plain", true, -1, -1, 0, 1, false, {}, "Retry-After: 3600\r\n"}
        << "the update server answered 429 (Too Many Requests)" << true;
}

void TestDefinitionUpdater::failedDatabaseDownloadKeepsOldFile()
{
    QFETCH(Reply, reply);
    QFETCH(QString, reason);
    QFETCH(bool, warned);
    UpdaterFixture f;
    f.server.serve(kDatabaseFile, reply);
    f.server.serve(kAddressFile, goodAddress());
    // Kept from before the run, as a failed update must add nothing to the status box.
    const QString statusBoxBefore = f.scanStatusBox.text();

    QVERIFY(f.runUpdate());

    // The fixture's copy of the database that was in the folder at the start. A failed download
    // may touch the staged file only.
    QVERIFY2(f.folder.read(kDatabaseFile) == f.installed, "the old database is left byte for byte");
    QCOMPARE(f.strayFiles(), QStringList());
    const QString log = f.narrator.log();
    QVERIFY2(log.contains(u"The definition update failed: " + reason), qPrintable(log));
    QVERIFY2(log.contains(u"Your current definitions were kept."), qPrintable(log));
    // The start lines already hold a DONE! for the address, so the one looked for here has to name
    // the database line.
    QVERIFY2(!log.contains(u"Defininition Updates... DONE!") && !log.contains(u"Please restart"),
             qPrintable(log));
    QCOMPARE(f.scanStatusBox.text(), statusBoxBefore);
    QVERIFY(f.sound.played.isEmpty());
    // The address arrived all the same.
    QCOMPARE(f.folder.read(kAddressFile), QByteArray("\"chat.example.org\"\r\n"));
    if (warned) {
        // The box may come up only after the update has ended, so it is waited for.
        BRINDLE_TRY_COMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.prompts.shown.first().text, QStringLiteral("Remote file not found"));
        QCOMPARE(f.prompts.shown.first().icon, Prompts::Icon::Warning);
    } else {
        // Gives a box that is still queued the chance to show itself before the check that there
        // is none.
        QCoreApplication::processEvents();
        QVERIFY(f.prompts.shown.isEmpty());
    }
}

void TestDefinitionUpdater::refusedConnectionIsLogged()
{
    UpdaterFixture f;
    // A port that was just free: nothing listens there any more.
    quint16 closedPort = 0;
    {
        // Without a port given, listen() takes one that is free. The inner block destroys the
        // probe, and so closes the port, before the update runs.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // Takes the place of the fixture's own server address, so both downloads go to the closed
    // port.
    f.settings.writeValue(QStringLiteral("UpdateServer.txt"),
                          QStringLiteral("http://127.0.0.1:%1/updates").arg(closedPort));

    QVERIFY(f.runUpdate());

    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
    // There was no address file before, and a failed download must not leave an empty one.
    QVERIFY(!f.folder.exists(kAddressFile));
    const QString log = f.narrator.log();
    // The two downloads fail separately, and each tells its own reason in the log.
    QVERIFY2(
        log.contains(u"The definition update failed: the server 127.0.0.1 refused the connection."),
        qPrintable(log));
    QVERIFY2(log.contains(u"The Live Help server address was not updated: the server 127.0.0.1 "
                          u"refused the connection."),
             qPrintable(log));
}

// In all of these rows the database reply is good; only the address varies, and only the 404
// brings up the message box.
void TestDefinitionUpdater::addressIsWrittenOnlyWhenPlausible_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("warned");
    QTest::newRow("404") << Reply{404, "no", "text/html"}
                         << "the update server answered 404 (Not Found)" << true;
    QTest::newRow("HTML page with status 200")
        << Reply{200, "<html><body>It works!</body></html>\n", "text/html"}
        << "its answer is not a server address" << false;
    // Each line alone would do as a host name; it is the second line that makes the answer
    // unusable.
    QTest::newRow("two lines") << Reply{200, "chat.example.org\r\nother.example.org\r\n"}
                               << "its answer is not a server address" << false;
    // One byte over the limit of 1024, so the row tests the limit's exact edge.
    QTest::newRow("over 1 KB") << Reply{200, QByteArray(1025, 'a')}
                               << "the file is 1025 bytes long, more than the 1024 bytes allowed"
                               << false;
    // What arrives is "chat", which could pass for a host name by itself. The promised length of
    // 16 bytes is what shows that it is not the whole answer.
    QTest::newRow("cut short") << Reply{200, "chat.example.org", "text/plain", true, -1, 4}
                               << "the download was cut short: 4 of 16 bytes arrived" << false;
}

void TestDefinitionUpdater::addressIsWrittenOnlyWhenPlausible()
{
    QFETCH(Reply, reply);
    QFETCH(QString, reason);
    QFETCH(bool, warned);
    UpdaterFixture f;
    // An older address in the form the updater writes, so that the check below can tell a file
    // left alone from one written anew.
    const QByteArray before = "\"chat.old.example.org\"\r\n";
    f.folder.write(kAddressFile, before);
    f.server.serve(kAddressFile, reply);
    f.server.serve(kDatabaseFile, Reply{200, UpdaterFixture::database(kNewNames)});

    QVERIFY(f.runUpdate());

    QCOMPARE(f.folder.read(kAddressFile), before);
    const QString log = f.narrator.log();
    QVERIFY2(log.startsWith(kStartLines), qPrintable(log));
    QVERIFY2(log.contains(u"The Live Help server address was not updated: " + reason),
             qPrintable(log));
    // Looked for anywhere in the log, not at its end, because the address failure may be logged
    // after the database is done.
    QVERIFY2(log.contains(kDatabaseDone), qPrintable(log));
    BRINDLE_TRY_COMPARE(f.prompts.shown.size(), warned ? 1 : 0);
}

// Both an empty file and a quoted empty value mean that no server is set; an address of another
// scheme gets a message of its own.
void TestDefinitionUpdater::noUpdateServer_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("told");
    QTest::newRow("empty file") << QByteArray() << "No update server is set";
    QTest::newRow("quoted empty value") << QByteArray("\"\"\r\n") << "No update server is set";
    QTest::newRow("not http") << QByteArray("\"ftp://updates.example.org/\"\r\n")
                              << "is not an http or https address";
}

void TestDefinitionUpdater::noUpdateServer()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, told);
    UpdaterFixture f;
    f.folder.write(QStringLiteral("UpdateServer.txt"), setting);

    // No waiting here: the refusal has to be in the log when startUpdate() returns, before any
    // request is made.
    f.updater.startUpdate();

    const QString log = f.narrator.log();
    QVERIFY2(log.startsWith(u"Connecting to Update Service.\r\n"), qPrintable(log));
    // The message must also give the full path of the setting's file, so that the reader knows
    // what to edit.
    QVERIFY2(log.contains(told) &&
                 log.contains(f.settings.filePath(QStringLiteral("UpdateServer.txt"))),
             qPrintable(log));
    QVERIFY(!f.updater.isUpdating());
    QCOMPARE(f.server.requestsFor(kDatabaseFile), 0);
    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
}

void TestDefinitionUpdater::secondStartWhileRunningIsRefused()
{
    UpdaterFixture f;
    // A database reply that never comes keeps the first update running while the second is tried.
    f.server.serve(kDatabaseFile, Reply{200, {}, {}, true, -1, -1, 0, 1, true});
    f.server.serve(kAddressFile, goodAddress());
    f.updater.startUpdate();
    // Once the request has reached the server, the first update is surely under way.
    BRINDLE_TRY_COMPARE(f.server.requestsFor(kDatabaseFile), 1);

    f.updater.startUpdate();

    QVERIFY(f.narrator.log().startsWith(kStartLines));
    // The refusal starts on a new line at the end of the log and leaves the first update's lines
    // as they were.
    QVERIFY(f.narrator.log().endsWith(
        u"\r\nAn update is already running. Please wait until it has finished."));
    // The refused start must not disturb the first update, which still ends by itself when the
    // silent server exceeds the receive limit.
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);
    QVERIFY(ended.wait(brindle::test::deadlineMs()));
    // Still the one request from the first start, so the second one sent nothing.
    QCOMPARE(f.server.requestsFor(kDatabaseFile), 1);
}

void TestDefinitionUpdater::closeAbortsAndRemovesPartialFile()
{
    UpdaterFixture f;
    // Long pauses, but shorter than the time-out: the download is still
    // running, with part of the file stored, when the window closes.
    f.updater.setLimits(DefinitionUpdater::defaultAddressLimits(),
                        DefinitionUpdater::defaultDatabaseLimits());
    // Pieces of 4096 bytes, 300 ms apart, leave time to close the updater between two of them.
    f.server.serve(kDatabaseFile, Reply{200, UpdaterFixture::database(kNewNames),
                                        "application/octet-stream", true, -1, -1, 300, 4096});
    f.server.serve(kAddressFile, goodAddress());
    QSignalSpy progress(&f.updater, &DefinitionUpdater::progressChanged);
    f.updater.startUpdate();
    QVERIFY(f.updater.downloadStarted());
    // Waits until some bytes are counted. Closing any earlier could miss the case under test, a
    // partly written staged file.
    BRINDLE_TRY_VERIFY(!progress.isEmpty() && progress.constLast().at(0).toInt() > 0);

    // Set up just before close(), so that it records only what comes from the closing or after it.
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);
    f.updater.close();

    QVERIFY(!f.updater.isUpdating());
    // Closing also empties the log, and the abort must not write a failure into it.
    QCOMPARE(f.narrator.log(), QString());
    QCOMPARE(f.strayFiles(), QStringList());
    QVERIFY(!ended.wait(1000)); // nothing arrives after the abort
    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
}

void TestDefinitionUpdater::closeLetsTheAddressArrive()
{
    UpdaterFixture f;
    // The address comes a byte at a time, so that it is still on its way
    // when the window closes; the database never comes.
    f.server.serve(kAddressFile, Reply{200, "chat.example.org\r\n", "text/plain", true, -1, -1,
                                       brindle::test::deadlineMs(40), 1});
    // Silent for good, so the database download is certain to be running at the time of close().
    f.server.serve(kDatabaseFile, Reply{200, {}, {}, true, -1, -1, 0, 1, true});
    f.updater.startUpdate();
    // Both requests have to be on the server, or close() would meet a download that has not begun.
    // The address takes 18 bytes at 40 ms each, about 0.7 s before scaling, which leaves room to
    // close in between.
    BRINDLE_TRY_VERIFY(f.server.requestsFor(kAddressFile) == 1 &&
                       f.server.requestsFor(kDatabaseFile) == 1);
    QSignalSpy ended(&f.updater, &DefinitionUpdater::updateEnded);

    f.updater.close();

    // False although the address is still on its way: only the database download counts as an
    // update that is running.
    QVERIFY(!f.updater.isUpdating());
    BRINDLE_TRY_COMPARE(f.folder.read(kAddressFile), QByteArray("\"chat.example.org\"\r\n"));
    // The address is stored quietly; its arrival must not write into the log that close() emptied.
    QCOMPARE(f.narrator.log(), QString());
    QCOMPARE(ended.size(), 0);
    QCOMPARE(f.strayFiles(), QStringList());
}

void TestDefinitionUpdater::redirectToAnotherServerIsNotFollowed()
{
    // With no key, whatever the other server holds would be installed.
    UpdaterFixture f;
    HttpTestServer elsewhere;
    // A database that would load without complaint, so that the redirect rule alone keeps it out.
    elsewhere.serve(kDatabaseFile,
                    Reply{200, UpdaterFixture::database({QStringLiteral("harmless.exe")})});
    const QByteArray there = elsewhere.baseUrl().toString().toUtf8() + "/DatabaseMain12.mdb";
    f.server.serve(kDatabaseFile,
                   Reply{302, "moved", "text/html", true, -1, -1, 0, 1, false, there});
    f.server.serve(kAddressFile, goodAddress());

    QVERIFY(f.runUpdate());

    // The other server must not even be asked; fetching the file and then throwing it away would
    // not do.
    QCOMPARE(elsewhere.requestsFor(kDatabaseFile), 0);
    QCOMPARE(f.folder.read(kDatabaseFile), f.installed);
    QVERIFY2(f.narrator.log().contains(u"another server; only redirects on the same server are "
                                       u"followed"),
             qPrintable(f.narrator.log()));
}

void TestDefinitionUpdater::redirectOnTheSameServerIsFollowed()
{
    UpdaterFixture f;
    const QByteArray fresh = UpdaterFixture::database(kNewNames);
    f.server.serve(kDatabaseFile, Reply{301, "moved", "text/html", true, -1, -1, 0, 1, false,
                                        "/updates/2027-03/fresh.mdb"});
    // The test server finds its replies by file name, so the folders in the Location need no entry
    // of their own.
    f.server.serve(QStringLiteral("fresh.mdb"), Reply{200, fresh});
    f.server.serve(kAddressFile, goodAddress());

    QVERIFY(f.runUpdate());

    QVERIFY2(f.narrator.log().endsWith(kDatabaseDone), qPrintable(f.narrator.log()));
    // Installed under the program's name for the database, whatever name the redirect led to.
    QVERIFY(f.folder.read(kDatabaseFile) == fresh);
}

// The waitMs column is the least time allowed between the two requests, not the exact time. The
// empty retryAfter stands for a date that the test makes itself.
void TestDefinitionUpdater::busyServerIsAskedAgainNoSoonerThanItAsks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<qint64>("waitMs");
    QTest::newRow("429, in seconds") << 429 << QByteArray("1") << qint64(1000);
    QTest::newRow("503, in seconds") << 503 << QByteArray("2") << qint64(2000);
    // An HTTP date three seconds ahead, made when the row runs; it has whole
    // seconds, so at least two of them are waited.
    QTest::newRow("429, as a date") << 429 << QByteArray() << qint64(2000);
}

void TestDefinitionUpdater::busyServerIsAskedAgainNoSoonerThanItAsks()
{
    QFETCH(int, status);
    QFETCH(QByteArray, retryAfter);
    QFETCH(qint64, waitMs);
    // Qt Test builds all rows before it runs the first. A date made there would have passed by
    // now, as the two rows before wait 1 s and 2 s. HTTP wants English day and month names, hence
    // the C locale, and the quotes keep GMT from being read as format letters.
    if (retryAfter.isEmpty())
        retryAfter = QLocale::c()
                         .toString(QDateTime::currentDateTimeUtc().addSecs(3),
                                   u"ddd, dd MMM yyyy HH:mm:ss 'GMT'")
                         .toLatin1();
    UpdaterFixture f;
    const QByteArray fresh = UpdaterFixture::database(kNewNames);
    // The first request gets the busy answer and the second the file, so the update can succeed
    // only by asking again.
    f.server.serveInTurn(kDatabaseFile, {Reply{status,
                                               "busy",
                                               "text/plain",
                                               true,
                                               -1,
                                               -1,
                                               0,
                                               1,
                                               false,
                                               {},
                                               "Retry-After: " + retryAfter + "\r\n"},
                                         Reply{200, fresh}});
    f.server.serve(kAddressFile, goodAddress());

    QVERIFY(f.runUpdate());

    QVERIFY2(f.narrator.log().endsWith(kDatabaseDone), qPrintable(f.narrator.log()));
    QVERIFY(f.folder.read(kDatabaseFile) == fresh);
    const QList<qint64> asked = f.server.requestTimes(kDatabaseFile);
    // One retry and no more: the first good answer ends the asking.
    QCOMPARE(asked.size(), 2);
    // Both times are taken by the server in milliseconds, so they show what it really saw and not
    // what the updater meant to do.
    QVERIFY2(asked.at(1) - asked.at(0) >= waitMs,
             qPrintable(QString::number(asked.at(1) - asked.at(0))));
    // Lets a box that is still queued come up first, as in failedDatabaseDownloadKeepsOldFile().
    QCoreApplication::processEvents();
    QVERIFY(f.prompts.shown.isEmpty()); // the busy answer is no "Remote file not found"
}

void TestDefinitionUpdater::folderServedByPythonHttpServer()
{
    // What the README tells publishers to do: a folder with the two files
    // and any static web server.
    if (StaticFolderServer::python().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("python3 is not installed");
    UpdaterFixture f;
    QTemporaryDir site;
    // The files lie one folder below the server's root, so the address in the setting has a path
    // to keep.
    QVERIFY(QDir(site.path()).mkpath(QStringLiteral("brindle")));
    const QByteArray fresh = UpdaterFixture::database(kNewNames);
    // The file is closed when the lambda returns, so its bytes are all on disk before the server
    // is started.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(site.filePath(QStringLiteral("brindle/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(kDatabaseFile, fresh);
    put(kAddressFile, "chat.example.org\r\n");
    // Declared after the temporary folder and therefore destroyed before it: the server is gone by
    // the time its files are removed.
    StaticFolderServer server;
    QString error;
    // The port is known only once start() has returned, so the address cannot be put together any
    // earlier.
    QVERIFY2(server.start(site.path(), &error), qPrintable(error));
    // This address ends in a slash, while the one in refusedConnectionIsLogged() does not; the
    // updater has to find its files from either form.
    f.settings.writeValue(QStringLiteral("UpdateServer.txt"),
                          server.url(QStringLiteral("brindle/")).toString());

    QVERIFY(f.runUpdate());

    QVERIFY2(f.narrator.log().contains(kDatabaseDone), qPrintable(f.narrator.log()));
    QVERIFY(f.folder.read(kDatabaseFile) == fresh);
    QCOMPARE(f.folder.read(kAddressFile), QByteArray("\"chat.example.org\"\r\n"));
}

// Runs with a QCoreApplication, so no display is needed; message boxes, sounds and the status box
// are the fixture's recorded ones.
QTEST_GUILESS_MAIN(TestDefinitionUpdater)
#include "tst_definition_updater.moc"
