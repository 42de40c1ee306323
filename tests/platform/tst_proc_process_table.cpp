/*
 * Checks which processes ProcProcessTable lists for a set of names and how it ends one. The
 * matching rules are tested on a /proc made of plain files in a temporary folder, where
 * addProcess() can set up states that are hard to get from real processes. Finding the test's own
 * process and ending others use the real /proc and real children. Waits for those children are
 * bounded by deadlineMs().
 */
#include "platform/linux/proc_process_table.h"
#include "support/event_deadline.h"

#include <QCoreApplication>
#include <QDir>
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
    void namesComeFromTheLinkOrTheCommand_data();
    void namesComeFromTheLinkOrTheCommand();
    void endsAProcessThatIgnoresSigterm();
    void endingAGoneProcessIsNoError();
};

// Asks with the name in capitals and expects the name as it is on disk, so matching must ignore
// case while the result keeps the original spelling.
void ProcProcessTableTest::listsItselfByExecutableName()
{
    const ProcProcessTable table;
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QList<ProcessTable::Process> processes =
        table.processesNamed(ExecutableNames({name.toUpper()}));
    // Looked up by process number, since another process with the same executable name may be
    // running at the same time.
    const auto me = std::find_if(processes.cbegin(), processes.cend(),
                                 [self](const ProcessTable::Process &p) { return p.pid == self; });
    QVERIFY(me != processes.cend());
    QCOMPARE(me->executableName, name);
}

namespace {

// How a process's "exe" link reads in a /proc made of plain files.
enum class Exe { Link, Unreadable, None };

// A process folder of such a /proc: "exe" a link to `executable`, or a plain
// file, which cannot be read as a link, as another user's process's link
// cannot; "comm" and "stat" with the name and state letter.
void addProcess(const QString &proc, qint64 pid, Exe exe, const QByteArray &executable,
                const QByteArray &comm, char state = 'S')
{
    // The folder is named by the process number alone, as in the real /proc.
    const QString folder = proc + u'/' + QString::number(pid);
    QVERIFY(QDir().mkpath(folder));
    // The target need not exist: what counts is the text of the link.
    if (exe == Exe::Link)
        QVERIFY(QFile::link(QFile::decodeName(executable), folder + u"/exe"_s));
    if (exe == Exe::Unreadable) {
        QFile plain(folder + u"/exe"_s);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    QFile commFile(folder + u"/comm"_s);
    QVERIFY(commFile.open(QIODevice::WriteOnly));
    // The kernel ends this file with a newline too, so the reader has to drop it before it
    // compares names.
    commFile.write(comm + '\n');
    QFile statFile(folder + u"/stat"_s);
    QVERIFY(statFile.open(QIODevice::WriteOnly));
    // The state letter follows the closing parenthesis, as in "103 (undead) Z 1 1 1 0 -1".
    statFile.write(QByteArray::number(pid) + " (" + comm + ") " + state + " 1 1 1 0 -1\n");
}

} // namespace

void ProcProcessTableTest::namesComeFromTheLinkOrTheCommand_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("pids");
    // 100 matches through BAD.EXE and 104 through bad.exe, both by the last part of the link's
    // target.
    QTest::newRow("the link's file name, any case")
        << QStringList{u"bad.exe"_s} << QList<qint64>{100, 104};
    // When a running executable's file is removed or replaced, Linux adds " (deleted)" to the
    // link's text; 101 must match without that ending.
    QTest::newRow("a replaced executable") << QStringList{u"gone"_s} << QList<qint64>{101};
    QTest::newRow("the command where the link may not be read")
        << QStringList{u"someone-else"_s} << QList<qint64>{106};
    // 102 has no "exe" at all, which is different from one that cannot be read: its command
    // matches, yet it is left out.
    QTest::newRow("a kernel thread has no executable")
        << QStringList{u"kthread"_s} << QList<qint64>{};
    QTest::newRow("a zombie is not listed") << QStringList{u"undead"_s} << QList<qint64>{};
    // The command of 100 is "other", but its link can be read and says BAD.EXE, so the command is
    // not consulted.
    QTest::newRow("the link wins over the command") << QStringList{u"other"_s} << QList<qint64>{};
    // Taken as a pattern, this name would also match 100 and 104; taken literally, it matches 105
    // alone, whose file name really contains the asterisks.
    QTest::newRow("a name like a pattern") << QStringList{u"*.EXE*"_s} << QList<qint64>{105};
    QTest::newRow("several names at once")
        << QStringList{u"someone-else"_s, u"gone"_s} << QList<qint64>{101, 106};
    QTest::newRow("no names") << QStringList{} << QList<qint64>{};
}

void ProcProcessTableTest::namesComeFromTheLinkOrTheCommand()
{
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, pids);
    QTemporaryDir proc;
    QVERIFY(proc.isValid());
    addProcess(proc.path(), 100, Exe::Link, "/usr/bin/BAD.EXE", "other");
    addProcess(proc.path(), 101, Exe::Link, "/opt/tool/gone (deleted)", "gone");
    addProcess(proc.path(), 102, Exe::None, {}, "kthread");
    addProcess(proc.path(), 103, Exe::Unreadable, {}, "undead", 'Z');
    addProcess(proc.path(), 104, Exe::Link, "/home/u/bad.exe", "bad.exe");
    addProcess(proc.path(), 105, Exe::Link, "/tmp/*.exe*", "*.exe*");
    addProcess(proc.path(), 106, Exe::Unreadable, {}, "someone-else");
    QVERIFY(QDir(proc.path()).mkdir(u"self"_s)); // not a process folder

    const ProcProcessTable table(proc.path());
    QList<qint64> listed;
    for (const ProcessTable::Process &process : table.processesNamed(ExecutableNames(names)))
        listed.append(process.pid);
    std::sort(listed.begin(), listed.end()); // a listing's order is the file system's
    QCOMPARE(listed, pids);
}

void ProcProcessTableTest::endsAProcessThatIgnoresSigterm()
{
    QProcess stubborn;
    // An ignored signal stays ignored across exec, so sleep ignores SIGTERM as well and runs under
    // the shell's process number.
    stubborn.start(u"/bin/sh"_s, {u"-c"_s, u"trap '' TERM; echo ready; exec sleep 300"_s});
    QVERIFY(stubborn.waitForStarted(brindle::test::deadlineMs()));
    // "ready" is printed after the trap is set. Without this wait SIGTERM could arrive first and
    // end the shell, and the forced end would not be tested.
    QVERIFY(stubborn.waitForReadyRead(brindle::test::deadlineMs()));
    // The grace time also bounds the wait for the killed process to go.
    ProcProcessTable table(u"/proc"_s, std::chrono::milliseconds(brindle::test::deadlineMs(1000)));
    QVERIFY(table.end(stubborn.processId()));
    QVERIFY(stubborn.waitForFinished(brindle::test::deadlineMs()));
    // Qt reports CrashExit for a process ended by a signal, while sleep running out would be a
    // normal exit.
    QCOMPARE(stubborn.exitStatus(), QProcess::CrashExit);
}

void ProcProcessTableTest::endingAGoneProcessIsNoError()
{
    QProcess brief;
    brief.start(u"/bin/true"_s);
    QVERIFY(brief.waitForFinished(brindle::test::deadlineMs()));
    ProcProcessTable table;
    // QProcess gives 0 as the number once the process has finished, and then 999999999 is used,
    // which is above the highest process number Linux hands out, 4194304.
    QVERIFY(table.end(brief.processId() > 0 ? brief.processId() : 999999999));
}

QTEST_GUILESS_MAIN(ProcProcessTableTest)
#include "tst_proc_process_table.moc"
