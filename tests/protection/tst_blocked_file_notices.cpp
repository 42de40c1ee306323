// The desktop notice of a file the guard service refused, from the lines of
// its socket (a local server of the test's standing in for the service).
#include "protection/blocked_file_notices.h"
#include "support/event_deadline.h"
#include "support/recording_notifications.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace brindle;

// Checks the reading of a line by itself through noticeFor, then the whole way from a socket to
// the recorded notices, with the service present from the beginning and with it arriving late.
class TestBlockedFileNotices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noticeOfALine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        // The summary takes the file name alone; the body has the full path and, on a second line,
        // the problem.
        QTest::newRow("a path in UTF-8")
            << QByteArray("{\"path\":\"/home/ann/Downloads/worm.exe\",\"problem\":\"W32.Worm\"}")
            << QStringLiteral("Brindle blocked worm.exe")
            << QStringLiteral("/home/ann/Downloads/worm.exe\nW32.Worm");
        // "/tmp/\xff.sh" in base64.
        QTest::newRow("a path that is not UTF-8")
            << QByteArray("{\"path\":null,\"path_base64\":\"L3RtcC//LnNo\",\"problem\":\"EICAR\"}")
            << QStringLiteral("Brindle blocked ") + QFile::decodeName("\xff.sh")
            << QStringLiteral("/tmp/") + QFile::decodeName("\xff.sh") + QStringLiteral("\nEICAR");
        // An empty summary marks a row that expects no notice at all. A problem without a path is
        // not enough for one.
        QTest::newRow("no path") << QByteArray("{\"problem\":\"EICAR\"}") << QString() << QString();
        QTest::newRow("no JSON") << QByteArray("hello") << QString() << QString();
    }
    void noticeOfALine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        const std::optional<DesktopNotifications::Notice> notice =
            BlockedFileNotices::noticeFor(line);
        // Turns that marker into the check: a value must be there exactly when the row has a
        // summary.
        QCOMPARE(notice.has_value(), !summary.isEmpty());
        if (notice) {
            QCOMPARE(notice->summary, summary);
            QCOMPARE(notice->body, body);
        }
    }

    void eachRefusalTheServiceTellsIsANotice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("guard.socket"));
        QLocalServer service;
        // The server listens before the notices object exists, so its first attempt to connect can
        // succeed.
        QVERIFY(service.listen(path));
        test::RecordingNotifications notifications;
        BlockedFileNotices notices(notifications, path);
        QVERIFY(service.waitForNewConnection(test::deadlineMs()));
        // The socket belongs to the server object, which deletes it; the test must not.
        QLocalSocket *program = service.nextPendingConnection();

        // Three lines go out in one write, so the reader has to split them at the newlines itself.
        // The middle one must be skipped without losing the line after it.
        program->write("{\"path\":\"/tmp/a.exe\",\"problem\":\"A\"}"
                       "\n"
                       "not a notice\n"
                       "{\"path\":\"/tmp/b.exe\",\"problem\":\"B\"}"
                       "\n");
        // The lines arrive through the event loop, hence the wait. A count of 2 also has to hold
        // before the entries are indexed.
        BRINDLE_TRY_COMPARE(notifications.notices.size(), 2);
        QCOMPARE(notifications.notices[0].summary, QStringLiteral("Brindle blocked a.exe"));
        QCOMPARE(notifications.notices[1].summary, QStringLiteral("Brindle blocked b.exe"));
    }

    void connectsAgainWhenTheServiceComesBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("guard.socket"));
        test::RecordingNotifications notifications;
        BlockedFileNotices notices(notifications, path); // the service is not there yet
        QLocalServer service;
        // The spy is set up before listen(), so a connection made right afterwards can't be
        // missed.
        QSignalSpy connected(&service, &QLocalServer::newConnection);
        QVERIFY(service.listen(path));
        // It tries again on its timer, which runs while the test waits.
        QVERIFY(test::waitForSignals(connected));
        // The newline ends the line; the wait above ensures that a connection is pending, so the
        // pointer is not null.
        service.nextPendingConnection()->write("{\"path\":\"/tmp/c.exe\",\"problem\":\"C\"}"
                                               "\n");
        BRINDLE_TRY_COMPARE(notifications.notices.size(), 1);
    }
};

// Notices are recorded and not shown, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestBlockedFileNotices)
#include "tst_blocked_file_notices.moc"
