// The console's switch of the blocking before open: what it shows of the
// service and what it asks pkexec for, with scripts standing in for
// systemctl and pkexec.
#include "protection/active_agent_state.h"
#include "protection/guard_service.h"
#include "protection/windows/active_agent_console.h"
#include "support/event_deadline.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brindle;

namespace {

// A script that appends its arguments to `log` and exits with the number
// kept in `exitFile` (0 when there is none).
void writeScript(const QString &path, const QString &log, const QString &exitFile)
{
    QFile script(path);
    // QVERIFY in a helper leaves just the helper. The test is marked as failed, but its caller
    // goes on.
    QVERIFY(script.open(QIODevice::WriteOnly));
    const QByteArray logPath = QFile::encodeName(log);
    const QByteArray exitPath = QFile::encodeName(exitFile);
    // A call adds one line with its arguments joined by spaces, so counting newlines in the log
    // counts the calls. The paths stand in single quotes and may hold spaces, but no single quote.
    script.write("#!/bin/sh\necho \"$@\" >> '" + logPath + "'\n[ -f '" + exitPath +
                 "' ] && exit \"$(cat '" + exitPath + "')\"\nexit 0\n");
    // The file must be closed before it is run: the text has to be on disk, and Linux refuses to
    // execute a file that is open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

void setExit(const QString &exitFile, int code)
{
    QFile file(exitFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(code));
}

} // namespace

// The tests share one temporary folder, which init() clears and fills with fresh scripts, so logs
// and exit codes don't pass from one test or data row to the next.
class TestGuardSwitch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString at(const QString &name) const { return m_dir.filePath(name); }
    // The values are matched by position: the two system commands, the program that pkexec is to
    // run, then the unit's name.
    GuardService::Commands commands() const
    {
        return {at(QStringLiteral("systemctl")), at(QStringLiteral("pkexec")),
                at(QStringLiteral("switch")), QStringLiteral("brindle-guard@ann.service")};
    }
    // Gives empty bytes while the command has not been called yet, so it can be polled.
    QByteArray log(const QString &name) const
    {
        QFile file(at(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(at(name));
        writeScript(at(QStringLiteral("systemctl")), at(QStringLiteral("systemctl.log")),
                    at(QStringLiteral("active.exit")));
        writeScript(at(QStringLiteral("pkexec")), at(QStringLiteral("pkexec.log")),
                    at(QStringLiteral("pkexec.exit")));
        writeScript(at(QStringLiteral("switch")), at(QStringLiteral("switch.log")),
                    at(QStringLiteral("switch.exit")));
    }

    void showsWhetherTheServiceRuns_data()
    {
        QTest::addColumn<int>("isActiveExit");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("status");
        QTest::newRow("running") << 0 << true << QStringLiteral("ON");
        // 3 is the status systemctl is-active gives for a unit that is not running.
        QTest::newRow("stopped") << 3 << false << QStringLiteral("OFF");
    }
    void showsWhetherTheServiceRuns()
    {
        QFETCH(int, isActiveExit);
        QFETCH(bool, checked);
        QFETCH(QString, status);
        setExit(at(QStringLiteral("active.exit")), isActiveExit);
        ActiveAgentState agent;
        ActiveAgentConsole console(agent, nullptr);
        GuardService guard(commands());
        console.followGuard(guard);
        guard.refresh();
        auto *box = console.findChild<QCheckBox *>(QStringLiteral("GuardSwitch"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Block detected files before they open"));
        auto *label = console.findChild<QLabel *>(QStringLiteral("GuardStatus"));
        // The answer comes from a separate process, so the label is awaited; after that the box
        // can be compared at once.
        BRINDLE_TRY_COMPARE(label->text(), status);
        QCOMPARE(box->isChecked(), checked);
        // One line in the log means that refresh() asked once and that followGuard() did not ask
        // by itself.
        QCOMPARE(log(QStringLiteral("systemctl.log")),
                 QByteArray("is-active --quiet brindle-guard@ann.service\n"));
    }

    void clickAsksPkexecForTheSwitch_data()
    {
        QTest::addColumn<int>("pkexecExit");
        QTest::addColumn<int>("failures");
        QTest::newRow("turned") << 0 << 0;
        // A non-zero exit of pkexec must be told once through switchFailed.
        QTest::newRow("password refused") << 126 << 1;
    }
    void clickAsksPkexecForTheSwitch()
    {
        QFETCH(int, pkexecExit);
        QFETCH(int, failures);
        // Nothing is really switched here, so the service stays off in both rows, even where
        // pkexec reports success.
        setExit(at(QStringLiteral("active.exit")), 3);
        setExit(at(QStringLiteral("pkexec.exit")), pkexecExit);
        ActiveAgentState agent;
        ActiveAgentConsole console(agent, nullptr);
        GuardService guard(commands());
        QSignalSpy failed(&guard, &GuardService::switchFailed);
        console.followGuard(guard);
        // The console just emits the request; whoever owns both objects has to connect it to the
        // service.
        connect(&console, &ActiveAgentConsole::guardSwitchRequested, &guard, &GuardService::turn);
        guard.refresh();
        auto *box = console.findChild<QCheckBox *>(QStringLiteral("GuardSwitch"));
        // The first answer has to be in before the click. The box is then unchecked, and clicking
        // it asks for "on".
        BRINDLE_TRY_COMPARE(guard.state(), GuardService::State::Off);

        box->click();
        // The first line is from refresh() above; the second shows that the service is asked again
        // after the attempt, whether it succeeded or failed.
        BRINDLE_TRY_VERIFY(log(QStringLiteral("systemctl.log")).count('\n') == 2);
        BRINDLE_TRY_COMPARE(guard.state(), GuardService::State::Off);
        QCOMPARE(log(QStringLiteral("pkexec.log")),
                 QFile::encodeName(at(QStringLiteral("switch"))) + " on\n");
        QCOMPARE(failed.size(), failures);
    }

    // When the switch program's path does not exist, followGuard() adds no box at all, not even a
    // disabled one.
    void noSwitchWithoutTheService()
    {
        ActiveAgentState agent;
        ActiveAgentConsole console(agent, nullptr);
        GuardService::Commands missing = commands();
        missing.switchProgram = at(QStringLiteral("not-installed"));
        GuardService guard(missing);
        console.followGuard(guard);
        QVERIFY(!console.findChild<QCheckBox *>(QStringLiteral("GuardSwitch")));
    }
};

// The console is a widget, so this test needs the full application object.
QTEST_MAIN(TestGuardSwitch)
#include "tst_guard_switch.moc"
