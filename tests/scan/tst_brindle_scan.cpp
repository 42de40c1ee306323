/*
 * Runs the brindle-scan program as a separate process and checks what a caller of the command line
 * sees: exit code, standard output and standard error. The program's path comes from the
 * BRINDLE_SCAN_TOOL environment variable, which is checked before any test runs. Each test fills a
 * temporary program folder with databases and settings, adds a folder to scan, and passes both to
 * runTool. Exit code 0 stands for no detections, 1 for detections and 2 for an error.
 */
#include "support/event_deadline.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QProcess>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Begins with the count 0; the "ignored" row swaps that first character for a 1.
const QString kIgnoredLine =
    u"0 Detected File(s) found is on your ignore list and has been removed from your search results."_s;

struct ToolRun {
    // Stays -1 when the tool does not start, crashes or runs out of time. The tests expect 0, 1 or
    // 2, so such a run cannot pass for a real result.
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(qEnvironmentVariable("BRINDLE_SCAN_TOOL"), arguments);
    ToolRun run;
    // The exit code means something only after a normal exit, so on a crash or time-out the
    // default ToolRun is returned and the output is not read.
    if (!tool.waitForFinished(brindle::test::deadlineMs(60000)) ||
        tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    const auto lines = [](const QByteArray &bytes) {
        // Output that ends in a line break splits into one empty string too many: "a\nb\n" gives
        // "a", "b" and "". Removing the last one leaves two lines, and turns empty output into an
        // empty list.
        QStringList split = QString::fromUtf8(bytes).split(u'\n');
        if (!split.isEmpty() && split.last().isEmpty())
            split.removeLast();
        return split;
    };
    run.out = lines(tool.readAllStandardOutput());
    run.err = lines(tool.readAllStandardError());
    return run;
}

} // namespace

class BrindleScanToolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scans_data();
    void scans();
    void errors_data();
    void errors();
};

void BrindleScanToolTest::initTestCase()
{
    // When this check fails, Qt Test skips the test functions, so a wrong path gives one clear
    // message instead of a failure in every row.
    QVERIFY2(QFileInfo(qEnvironmentVariable("BRINDLE_SCAN_TOOL")).isExecutable(),
             "BRINDLE_SCAN_TOOL must name the built brindle-scan");
}

void BrindleScanToolTest::scans_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QByteArray>("ignoreList");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("statusLines");

    const QString done = u"Scanning Complete, Results are below"_s;
    const QString start = u"Scanning in progress...Please Wait.."_s;
    QTest::newRow("clean") << QList<QByteArray>{"a.exe", "b/c.dll"} << QByteArray() << 0
                           << QStringList()
                           << QStringList{start, kIgnoredLine, done,
                                          u"Number of Detected Files Found: 0"_s};
    // Fields are joined by tabs, so tabs and line breaks within a field become spaces, one for
    // each character: "line one\r\nline two" gets two spaces, and "Odd\tname" gets one.
    QTest::newRow("two detections in report order")
        << QList<QByteArray>{"deep/er/WORM.EXE", "x/odd.dll"} << QByteArray() << 1
        << QStringList{u"WORM.EXE\tWorm\tVirus\tHigh\tEats files"_s,
                       u"odd.dll\tOdd name\tSpy ware\tLow\tline one  line two"_s}
        << QStringList{start, kIgnoredLine, done, u"Number of Detected Files Found: 2"_s};
    // The ignore list matches regardless of case, Worm.exe against worm.exe. An ignored file does
    // not count as detected here, so the total is 0 and so is the exit code.
    QTest::newRow("ignored") << QList<QByteArray>{"worm.exe"} << QByteArray("Worm.exe\r\n") << 0
                             << QStringList()
                             << QStringList{start, kIgnoredLine.mid(1).prepend(u'1'), done,
                                            u"Number of Detected Files Found: 0"_s};
}

void BrindleScanToolTest::scans()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, ignoreList);
    QFETCH(int, exitCode);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, statusLines);

    TempProgramFolder program;
    // Tabs and line breaks inside fields must not break the line format.
    writeScanDatabases(
        program.path(),
        {{u"worm.exe"_s, u"Worm"_s, u"Virus"_s, u"High"_s, u"Eats files"_s},
         {u"ODD.DLL"_s, u"Odd\tname"_s, u"Spy\nware"_s, u"Low"_s, u"line one\r\nline two"_s}},
        {}, u"secret"_s);
    // Holds, in quotes, the same password that the databases above were written with.
    program.write(u"DatabasePassword.txt"_s, "\"secret\"\r\n");
    program.write(u"AntiIgnore.txt"_s, ignoreList);
    const QString location = program.makeFolder(u"scanned"_s);
    TreeBuilder tree(location);
    for (const QByteArray &file : files)
        tree.file(file);

    const ToolRun run = runTool({u"--program-folder"_s, program.path(), location});
    // Results alone on standard output; the status lines on standard error.
    QCOMPARE(run.out, rows);
    QCOMPARE(run.err, statusLines);
    QCOMPARE(run.exitCode, exitCode);
}

void BrindleScanToolTest::errors_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("no location") << u"no location"_s;
    QTest::newRow("missing location") << u"missing location"_s;
    QTest::newRow("missing database") << u"missing database"_s;
    QTest::newRow("wrong password") << u"wrong password"_s;
    QTest::newRow("autoscan engaged") << u"autoscan"_s;
    QTest::newRow("unknown option") << u"unknown option"_s;
    QTest::newRow("option without its value") << u"option without its value"_s;
}

void BrindleScanToolTest::errors()
{
    QFETCH(QString, problem);
    TempProgramFolder program;
    if (problem != u"missing database"_s)
        writeScanDatabases(program.path(), {{u"worm.exe"_s, {}, {}, {}, {}}}, {}, u"pelltower9"_s);
    if (problem == u"wrong password"_s)
        program.write(u"DatabasePassword.txt"_s, "\"not it\"\r\n");
    if (problem == u"autoscan"_s)
        program.write(u"Autoscan.txt"_s, "\"ON\"\r\n");
    const QString location = program.makeFolder(u"scanned"_s);
    // Puts a file there that matches the definition, so a run that wrongly went ahead and found it
    // would end with 1, not with the expected 2.
    TreeBuilder(location).file("worm.exe");

    // The valid option pair is the base of every case. "No location" adds nothing to it, while the
    // other cases add a path, which does not exist in "missing location".
    QStringList arguments{u"--program-folder"_s, program.path()};
    if (problem == u"missing location"_s)
        arguments.append(location + u"/nothere"_s);
    else if (problem != u"no location"_s)
        arguments.append(location);
    if (problem == u"unknown option"_s)
        arguments.prepend(u"--bogus"_s);
    // Appended last, so that no argument follows the option to serve as its value.
    if (problem == u"option without its value"_s)
        arguments.append(u"--program-folder"_s);
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    // An error is told in exactly one line, with no status lines of a scan before or after it.
    QCOMPARE(run.err.size(), 1);
    QVERIFY(run.err.first().startsWith(u"brindle-scan: "_s));
    // The password of the databases must not show up in the message, whichever error it reports.
    QVERIFY(!run.err.first().contains(u"pelltower9"_s));
}

QTEST_GUILESS_MAIN(BrindleScanToolTest)
#include "tst_brindle_scan.moc"
