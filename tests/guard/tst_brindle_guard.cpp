// brindle-guard run by hand on one mount (a tmpfs of the test's own, in its
// private mount namespace) with a program folder's definitions and lists.
#include "guarded_mount.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/private_mounts.h"
#include "support/scan_fixture.h"
#include "support/temp_program_folder.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace brindle;
using brindle::test::deadlineMs;

class TestBrindleGuard : public QObject {
    Q_OBJECT

    QString m_whyNot;
    test::GuardedMount m_mount;

    // Opens the file from another process, since the test's own opens are not held. A refused open
    // makes cat exit with a nonzero code; -1 stands for a cat that did not finish in time.
    static int catExit(const QByteArray &path)
    {
        QProcess cat;
        cat.start(QStringLiteral("cat"), {QFile::decodeName(path)});
        return cat.waitForFinished(deadlineMs()) ? cat.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase() { m_whyNot = m_mount.enter(); }

    void printsEachRefusedFile()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        test::TempProgramFolder program;
        test::writeScanDatabases(
            program.path(),
            {{QStringLiteral("worm.exe"), {}, {}, {}, {}},
             {QStringLiteral("trojan.exe"), QStringLiteral("Gift Trojan"), {}, {}, {}}},
            {}, QStringLiteral("secret"));
        // The quoted password matches the one the scan databases were written with just above.
        program.write(QStringLiteral("DatabasePassword.txt"), "\"secret\"\r\n");
        test::writeHashList(program.filePath(QStringLiteral("signatures")),
                            QStringLiteral("eicar.hsb"),
                            test::hsbLine(test::eicarTestFile(), "EICAR-Test"));
        const QByteArray worm = m_mount.write("worm.exe", "#!/bin/sh\n");
        // The hex escape ends at "[", which is no hex digit, so the name holds one escape byte
        // followed by "[2J".
        const QByteArray eicar = m_mount.write("note\x1b[2J.txt", test::eicarTestFile());
        const QByteArray clean = m_mount.write("clean.txt", "clean\n");
        // Neither the archive's name nor its member's name is listed: only the hash of the
        // unpacked content can give this one away.
        const QByteArray zip =
            m_mount.write("photos.zip", test::zipOf("eicar.com", test::eicarTestFile()));
        // A member found by its name is worded from the definitions, as in a scan.
        const QByteArray gift = m_mount.write("gift.zip", test::zipOf("trojan.exe", "MZ"));

        const QString socket = program.filePath(QStringLiteral("notices.socket"));
        QProcess guard;
        guard.start(QString::fromLocal8Bit(qgetenv("BRINDLE_GUARD_TOOL")),
                    {QStringLiteral("--program-folder"), program.path(), QStringLiteral("--mount"),
                     QFile::decodeName(m_mount.path()), QStringLiteral("--notice-socket"), socket});
        // Polling also stops when the process ends, so a guard that fails to start is reported at
        // once by the state check below. Each poll takes what stderr holds so far, which leaves
        // later output for the check after the exit.
        QVERIFY(test::waitUntil([&] {
            return guard.readAllStandardError().contains("brindle-guard: guarding") ||
                   guard.state() == QProcess::NotRunning;
        }));
        QCOMPARE(guard.state(), QProcess::Running);
        QLocalSocket listener;
        // Connected before the first open, so that the listener is there when the first refusal is
        // told.
        listener.connectToServer(socket);
        QVERIFY(listener.waitForConnected(deadlineMs()));

        // The opens run one after another, and both the printed lines and the notices are compared
        // in this same order: worm, eicar, zip, gift.
        QCOMPARE_NE(catExit(worm), 0);
        QCOMPARE_NE(catExit(eicar), 0);
        QCOMPARE_NE(catExit(zip), 0);
        QCOMPARE_NE(catExit(gift), 0);
        QCOMPARE(catExit(clean), 0);
        // One full line is enough to go on; the rest of the output is read once the process has
        // ended.
        QVERIFY(test::waitUntil([&] { return guard.bytesAvailable() > 0 && guard.canReadLine(); }));
        ::kill(pid_t(guard.processId()), SIGTERM);
        QVERIFY(guard.waitForFinished(deadlineMs()));
        QCOMPARE(guard.exitCode(), 0);
        const QByteArray printed = guard.readAllStandardOutput();
        // The escape in the name is shown as "?", never sent to the terminal.
        QCOMPARE(printed, worm + "\tworm.exe\n" + m_mount.path() + "/note?[2J.txt\tEICAR-Test\n" +
                              zip + "\tEICAR-Test\n" + gift + "\tGift Trojan\n");
        // Four of the five opens: clean.txt was let through and must not be counted.
        QVERIFY(guard.readAllStandardError().contains("4 refused"));
        // The user's program heard of each, the name with the escape kept exact.
        QByteArray heard;
        // Notices may arrive in pieces, so they are gathered across polls until four line ends,
        // one for each refusal, have come.
        QVERIFY(test::waitUntil([&] {
            heard += listener.readAll();
            return heard.count('\n') >= 4;
        }));
        QCOMPARE(heard, "{\"path\":\"" + worm + "\",\"problem\":\"worm.exe\"}\n{\"path\":\"" +
                            m_mount.path() +
                            "/note\\u001b[2J.txt\",\"problem\":\"EICAR-Test\"}\n{\"path\":\"" +
                            zip + "\",\"problem\":\"EICAR-Test\"}\n{\"path\":\"" + gift +
                            "\",\"problem\":\"Gift Trojan\"}\n");
    }

    // Needs no private mount: with no mount named the tool ends by itself, with exit code 2,
    // before there is anything to guard.
    void refusesToStartWithoutMount()
    {
        test::TempProgramFolder program;
        QProcess guard;
        guard.start(QString::fromLocal8Bit(qgetenv("BRINDLE_GUARD_TOOL")),
                    {QStringLiteral("--program-folder"), program.path()});
        QVERIFY(guard.waitForFinished(deadlineMs()));
        QCOMPARE(guard.exitCode(), 2);
        QVERIFY(guard.readAllStandardError().contains("no mount given"));
    }
};

QTEST_GUILESS_MAIN(TestBrindleGuard)
#include "tst_brindle_guard.moc"
