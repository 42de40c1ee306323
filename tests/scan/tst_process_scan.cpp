/*
 * Tests finding and ending processes by name, first against a fake table with fixed entries, then
 * against real processes on Linux. The fake cases set the running list and the ids that may be
 * ended, make one or more calls, and compare the result with the calls and reads the fake
 * recorded. The real cases run copies of the sleep program under chosen file names, end them by
 * name and wait for their exit. Each test builds its own table, so none depends on another having
 * run.
 */
#include "platform/linux/proc_process_table.h"
#include "scan/pass_pattern_table.h"
#include "scan/process_scan.h"
#include "support/event_deadline.h"
#include "support/fake_process_table.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindle;
using brindle::test::FakeProcessTable;
using namespace Qt::StringLiterals;

class ProcessScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findByName_data();
    void findByName();
    void endsEveryProcessOfTheNameInListOrder();
    void processThatCannotBeEndedIsTriedOnce();
    void severalNamesShareOneReadOfTheTable();
    void realProcessesOfOneNameAreBothEnded();
    void aRealProcessNamedLikeAPassPatternIsEnded();
};

void ProcessScanTest::findByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("pid");
    QTest::newRow("case ignored") << u"explorer.exe"_s << qint64(20);
    QTest::newRow("first of two") << u"dup"_s << qint64(30);
    // As a wildcard this would match EXPLORER.EXE and give 20; names are compared whole, so the
    // result is 0, the value for no match.
    QTest::newRow("pattern matches nothing") << u"*.exe*"_s << qint64(0);
    QTest::newRow("absent") << u"nothere"_s << qint64(0);
}

void ProcessScanTest::findByName()
{
    QFETCH(QString, name);
    QFETCH(qint64, pid);
    FakeProcessTable table;
    table.running = {{10, u"init"_s}, {20, u"EXPLORER.EXE"_s}, {30, u"dup"_s}, {40, u"dup"_s}};
    QCOMPARE(process_scan::findProcessByName(table, name), pid);
}

void ProcessScanTest::endsEveryProcessOfTheNameInListOrder()
{
    FakeProcessTable table;
    table.running = {{5, u"a"_s}, {7, u"Bad.exe"_s}, {9, u"bad.EXE"_s}};
    table.endable = {7, 9};
    QVERIFY(process_scan::endProcessesByName(table, u"bad.exe"_s));
    QCOMPARE(table.endCalls, (QList<qint64>{7, 9}));
    // Both ended entries have left the list, so only id 5 remains.
    QCOMPARE(table.running.size(), 1);
    // Finding no process of the name counts as success, and no further end call is made.
    QVERIFY(process_scan::endProcessesByName(table, u"*.exe*"_s));
    QCOMPARE(table.endCalls.size(), 2);
}

void ProcessScanTest::processThatCannotBeEndedIsTriedOnce()
{
    FakeProcessTable table;
    table.running = {{3, u"stuck"_s}, {4, u"stuck"_s}};
    table.endable = {4};
    // One failure makes the whole result false, yet id 4 after it is still tried.
    QVERIFY(!process_scan::endProcessesByName(table, u"stuck"_s));
    QCOMPARE(table.endCalls, (QList<qint64>{3, 4}));
}

void ProcessScanTest::severalNamesShareOneReadOfTheTable()
{
    FakeProcessTable table;
    table.running = {{1, u"init"_s}, {2, u"second"_s}, {3, u"FIRST"_s}, {4, u"first"_s}};
    table.endable = {2, 3, 4};
    // None of the names runs: one read of the table, nothing ended.
    QVERIFY(process_scan::endProcessesByNames(table, {u"*.exe*"_s, u"*.dll*"_s, u"none"_s}));
    QCOMPARE(table.reads, 1);
    // Three names against four entries cost 4 entry reads, not 12.
    QCOMPARE(table.entriesRead, 4);
    QVERIFY(table.endCalls.isEmpty());
    // Those of the first name first, each name's in list order; one more read
    // finds that none is left.
    table.reads = 0;
    QVERIFY(process_scan::endProcessesByNames(table, {u"first"_s, u"Second"_s}));
    // Id 2 stands first in the table but comes last here, because its name is second in the
    // request.
    QCOMPARE(table.endCalls, (QList<qint64>{3, 4, 2}));
    QCOMPARE(table.reads, 2);
}

void ProcessScanTest::realProcessesOfOneNameAreBothEnded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name of our own, so that no other process on the machine is touched.
    const QString name =
        u"brindle-sleeper-"_s + QString::number(QCoreApplication::applicationPid());
    const QString program = dir.filePath(name);
    QVERIFY(QFile::copy(u"/bin/sleep"_s, program));
    // Declared after the folder, so on an early return both processes are killed before the folder
    // with their program is removed.
    QProcess first;
    QProcess second;
    for (QProcess *process : {&first, &second}) {
        process->start(program, {u"300"_s});
        QVERIFY(process->waitForStarted(brindle::test::deadlineMs()));
    }
    ProcProcessTable table;
    BRINDLE_TRY_VERIFY(process_scan::findProcessByName(table, name.toUpper()) != 0);

    QVERIFY(process_scan::endProcessesByName(table, name.toUpper()));
    for (QProcess *process : {&first, &second}) {
        // Waiting also reaps the child, which would otherwise stay in the process table as a
        // zombie and could disturb the last check.
        QVERIFY(process->waitForFinished(brindle::test::deadlineMs()));
        // CrashExit means a signal ended it; a sleep that ran out would give NormalExit.
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(process_scan::findProcessByName(table, name), qint64(0));
}

void ProcessScanTest::aRealProcessNamedLikeAPassPatternIsEnded()
{
    // No program is named like a pattern in practice, but a file name may
    // hold "*": the check of every pass still ends such a process.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The asterisks are literal characters of the file name, and the capitals make the match
    // depend on ignoring case.
    const QString program = dir.filePath(u"*.DAT*"_s);
    QVERIFY(QFile::copy(u"/bin/sleep"_s, program));
    QProcess sleeper;
    sleeper.start(program, {u"300"_s});
    QVERIFY(sleeper.waitForStarted(brindle::test::deadlineMs()));
    QStringList patterns;
    for (const PassPattern &pass : passPatternTable())
        patterns.append(pass.pattern);

    ProcProcessTable table;
    // This searches the real process table, so another process literally named like a pattern
    // would be ended too.
    QVERIFY(process_scan::endProcessesByNames(table, patterns));
    QVERIFY(sleeper.waitForFinished(brindle::test::deadlineMs()));
    QCOMPARE(sleeper.exitStatus(), QProcess::CrashExit);
}

QTEST_GUILESS_MAIN(ProcessScanTest)
#include "tst_process_scan.moc"
