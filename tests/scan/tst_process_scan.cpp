#include "platform/linux/proc_process_table.h"
#include "scan/process_scan.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

// A process table scripted by the test; `endable` says which pids give way.
class ScriptedProcessTable final : public ProcessTable {
public:
    QList<Process> processes() const override { return running; }
    bool end(qint64 pid) override
    {
        endCalls.append(pid);
        if (!endable.contains(pid))
            return false;
        running.removeIf([pid](const Process &p) { return p.pid == pid; });
        return true;
    }
    QList<Process> running;
    QSet<qint64> endable;
    QList<qint64> endCalls;
};

} // namespace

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
    QTest::newRow("pattern matches nothing") << u"*.exe*"_s << qint64(0);
    QTest::newRow("absent") << u"nothere"_s << qint64(0);
}

void ProcessScanTest::findByName()
{
    QFETCH(QString, name);
    QFETCH(qint64, pid);
    ScriptedProcessTable table;
    table.running = {{10, u"init"_s}, {20, u"EXPLORER.EXE"_s}, {30, u"dup"_s}, {40, u"dup"_s}};
    QCOMPARE(process_scan::findProcessByName(table, name), pid);
}

void ProcessScanTest::endsEveryProcessOfTheNameInListOrder()
{
    ScriptedProcessTable table;
    table.running = {{5, u"a"_s}, {7, u"Bad.exe"_s}, {9, u"bad.EXE"_s}};
    table.endable = {7, 9};
    QVERIFY(process_scan::endProcessesByName(table, u"bad.exe"_s));
    QCOMPARE(table.endCalls, (QList<qint64>{7, 9}));
    QCOMPARE(table.running.size(), 1);
    QVERIFY(process_scan::endProcessesByName(table, u"*.exe*"_s));
    QCOMPARE(table.endCalls.size(), 2);
}

void ProcessScanTest::processThatCannotBeEndedIsTriedOnce()
{
    ScriptedProcessTable table;
    table.running = {{3, u"stuck"_s}, {4, u"stuck"_s}};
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
    const QString program = dir.filePath(name);
    QVERIFY(QFile::copy(u"/bin/sleep"_s, program));
    QProcess first;
    QProcess second;
    for (QProcess *process : {&first, &second}) {
        process->start(program, {u"300"_s});
        QVERIFY(process->waitForStarted());
    }
    ProcProcessTable table;
    QTRY_VERIFY(process_scan::findProcessByName(table, name.toUpper()) != 0);

    QVERIFY(process_scan::endProcessesByName(table, name.toUpper()));
    for (QProcess *process : {&first, &second}) {
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(process_scan::findProcessByName(table, name), qint64(0));
}

QTEST_GUILESS_MAIN(ProcessScanTest)
#include "tst_process_scan.moc"
