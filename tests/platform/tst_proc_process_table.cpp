/*
 * Runs the process table against real processes. It looks up the test's own pid in the list, then
 * has end() deal with a child that ignores SIGTERM and with one that has already exited.
 */
#include "platform/linux/proc_process_table.h"
#include "support/event_deadline.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace brindle;
using namespace Qt::StringLiterals;

class ProcProcessTableTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsItselfByExecutableName();
    void endsAProcessThatIgnoresSigterm();
    void endingAGoneProcessIsNoError();
};

void ProcProcessTableTest::listsItselfByExecutableName()
{
    const ProcProcessTable table;
    const qint64 self = QCoreApplication::applicationPid();
    const QList<ProcessTable::Process> processes = table.processes();
    const auto me = std::find_if(processes.cbegin(), processes.cend(),
                                 [self](const ProcessTable::Process &p) { return p.pid == self; });
    QVERIFY(me != processes.cend());
    QCOMPARE(me->executableName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void ProcProcessTableTest::endsAProcessThatIgnoresSigterm()
{
    QProcess stubborn;
    // An ignored signal stays ignored across exec, so sleep inherits the trap under the same pid.
    // The echo comes after the trap, so the output awaited below shows that SIGTERM is already
    // ignored.
    stubborn.start(u"/bin/sh"_s, {u"-c"_s, u"trap '' TERM; echo ready; exec sleep 300"_s});
    QVERIFY(stubborn.waitForStarted(brindle::test::deadlineMs()));
    QVERIFY(stubborn.waitForReadyRead(brindle::test::deadlineMs()));
    // The grace time also bounds the wait for the killed process to go.
    ProcProcessTable table(u"/proc"_s, std::chrono::milliseconds(brindle::test::deadlineMs(1000)));
    QVERIFY(table.end(stubborn.processId()));
    QVERIFY(stubborn.waitForFinished(brindle::test::deadlineMs()));
    // QProcess reports CrashExit for a process ended by a signal; a sleep that ran out would give
    // NormalExit.
    QCOMPARE(stubborn.exitStatus(), QProcess::CrashExit);
}

void ProcProcessTableTest::endingAGoneProcessIsNoError()
{
    QProcess brief;
    brief.start(u"/bin/true"_s);
    QVERIFY(brief.waitForFinished(brindle::test::deadlineMs()));
    ProcProcessTable table;
    // QProcess gives 0 once the child has finished, so the fallback is used: 999999999 lies above
    // the highest pid Linux hands out.
    QVERIFY(table.end(brief.processId() > 0 ? brief.processId() : 999999999));
}

QTEST_GUILESS_MAIN(ProcProcessTableTest)
#include "tst_proc_process_table.moc"
