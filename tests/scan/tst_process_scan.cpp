/*
 * Checks looking up and ending processes by name, first against a fake table with fixed entries
 * and then against real child processes. Names match as a whole and without regard to case, and a
 * lookup that finds none gives 0. The fake records the pids tried in endCalls, so order and
 * repeats can be checked.
 */
#include "platform/linux/proc_process_table.h"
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
    void realProcessesOfOneNameAreBothEnded();
};

void ProcessScanTest::findByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("pid");
    QTest::newRow("case ignored") << u"explorer.exe"_s << qint64(20);
    QTest::newRow("first of two") << u"dup"_s << qint64(30);
    // EXPLORER.EXE is running and would fit this as a wildcard, so 0 shows that the name is taken
    // literally.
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
    QCOMPARE(table.running.size(), 1);
    // Finding no match counts as success: the call returns true and tries no further process.
    QVERIFY(process_scan::endProcessesByName(table, u"*.exe*"_s));
    QCOMPARE(table.endCalls.size(), 2);
}

void ProcessScanTest::processThatCannotBeEndedIsTriedOnce()
{
    FakeProcessTable table;
    table.running = {{3, u"stuck"_s}, {4, u"stuck"_s}};
    // Ending pid 3 is refused, yet pid 4 must still be tried; one refusal is enough to make the
    // result false.
    table.endable = {4};
    QVERIFY(!process_scan::endProcessesByName(table, u"stuck"_s));
    QCOMPARE(table.endCalls, (QList<qint64>{3, 4}));
}

void ProcessScanTest::realProcessesOfOneNameAreBothEnded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name of our own, so that no other process on the machine is touched.
    const QString name =
        u"brindle-sleeper-"_s + QString::number(QCoreApplication::applicationPid());
    // Linux keeps only 15 characters in a process's comm name, just "brindle-sleeper", so a table
    // reading that alone would lose the pid part.
    const QString program = dir.filePath(name);
    QVERIFY(QFile::copy(u"/bin/sleep"_s, program));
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
        // Waiting also reaps the child, so no zombie is left in /proc for the last lookup.
        // CrashExit means ended by a signal; a sleep that ran out would exit normally.
        QVERIFY(process->waitForFinished(brindle::test::deadlineMs()));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(process_scan::findProcessByName(table, name), qint64(0));
}

QTEST_GUILESS_MAIN(ProcessScanTest)
#include "tst_process_scan.moc"
