/*
 * Runs the built brindle-scan as a separate process and checks what a script or a person at a
 * terminal gets from it: exit status, standard output and standard error. ScanSetup or the test
 * itself writes a program folder with its databases, TreeBuilder fills the location to scan, and
 * runTool, runToolRaw or runOnTerminal starts the tool. Results are expected on standard output
 * and status lines on standard error; the status is 0 for no detection, 1 for detections and 2 for
 * an error. Python's json module and sha256sum serve as outside judges of paths and hashes.
 */
#include "signatures/signature_folder.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Complete with its count of 0; scans_data swaps the first character where one file is ignored.
const QString kIgnoredLine =
    u"0 Detected File(s) found is on your ignore list and has been removed from your search results."_s;

struct ToolRun {
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

// Output that ends in a line feed splits into one empty string too many, which is dropped:
// "a\nb\n" gives a and b, and empty output gives an empty list. Just one is removed, so a stray
// blank line at the end still shows up in a comparison.
QStringList textLines(const QByteArray &bytes)
{
    QStringList split = QString::fromUtf8(bytes).split(u'\n');
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast();
    return split;
}

QString scanTool()
{
    return qEnvironmentVariable("BRINDLE_SCAN_TOOL");
}

// Runs the tool to its end; `prepare` may redirect its streams first.
struct RawRun {
    // Stays -1 when the tool fails to start, runs past the deadline or crashes. No expected status
    // is negative, so the comparison in the test then fails.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
RawRun runToolRaw(const QStringList &arguments,
                  const std::function<void(QProcess &)> &prepare = nullptr)
{
    QProcess tool;
    // Has to come before start(), as QProcess applies redirections when it launches the program. A
    // stream sent to a file leaves its byte array here empty.
    if (prepare)
        prepare(tool);
    tool.start(scanTool(), arguments);
    RawRun run;
    // On a timeout the QProcess destructor kills the tool, so it does not outlive the test.
    if (!tool.waitForFinished(brindle::test::deadlineMs(60000)) ||
        tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

ToolRun runTool(const QStringList &arguments)
{
    const RawRun raw = runToolRaw(arguments);
    return {raw.exitCode, textLines(raw.out), textLines(raw.err)};
}

// A program folder whose definitions know worm.exe, with an empty ignore list.
struct ScanSetup {
    ScanSetup(const QList<DefinitionRow> &definitions = {
                  {u"worm.exe"_s, u"Worm"_s, u"Virus"_s, u"High"_s, u"Eats files"_s}})
    {
        // The password of the databases and the quoted one in DatabasePassword.txt have to agree;
        // errors() shows that a differing one ends with status 2.
        writeScanDatabases(program.path(), definitions, {}, u"secret"_s);
        program.write(u"DatabasePassword.txt"_s, "\"secret\"\r\n");
        location = program.makeFolder(u"scanned"_s);
    }
    QStringList arguments(const QStringList &options) const
    {
        // The location goes last, after the options, so a test passes just the options it is
        // about.
        return QStringList{u"--program-folder"_s, program.path()} + options + QStringList{location};
    }
    TempProgramFolder program;
    QString location;
};

// A text or, for bytes that are not UTF-8, its base64 beside it.
QByteArray fileSystemBytes(const QJsonObject &object, const QString &key)
{
    // For bytes that are not UTF-8 the plain key holds null instead of a string, and the bytes are
    // under the key with _base64 added.
    if (object.value(key).isString())
        return object.value(key).toString().toUtf8();
    return QByteArray::fromBase64(object.value(key + u"_base64"_s).toString().toLatin1());
}

// The path and name of each detection as Python's json module reads them,
// as bytes again: a reader of our own making must not be the only one that
// agrees, and Qt's drops U+FEFF inside strings.
QList<QByteArrayList> pathsAndNamesAsPythonReadsThem(const QByteArray &jsonLines)
{
    QProcess python;
    // Both fields are printed as hex, so blanks, tabs and line breaks inside a name cannot upset
    // the splitting below: the path a/b arrives as 612f62.
    python.start(u"python3"_s, {u"-c"_s, uR"(import sys, json, base64
def exact(o, key):
    return o[key].encode() if o[key] is not None else base64.b64decode(o[key + "_base64"])
for line in sys.stdin.buffer:
    o = json.loads(line)
    if o["type"] == "detection":
        print(exact(o, "path").hex(), exact(o, "name").hex())
)"_s});
    python.write(jsonLines);
    // The script reads until its input ends; with the channel left open it would wait until the
    // deadline.
    python.closeWriteChannel();
    // An empty list stands for any failure of the script. It matches no expectation here, because
    // the caller expects one detection.
    if (!python.waitForFinished(brindle::test::deadlineMs()) || python.exitCode() != 0)
        return {};
    QList<QByteArrayList> detections;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        // Hex digits contain no blank, so the split gives exactly the path and the name.
        QByteArrayList pathAndName = line.split(' ');
        for (QByteArray &field : pathAndName)
            field = QByteArray::fromHex(field);
        detections.append(pathAndName);
    }
    return detections;
}

// Runs the tool with standard error on a pseudo-terminal `columns` wide and
// gives all the terminal received.
QByteArray runOnTerminal(const QStringList &arguments, int columns, int *exitCode)
{
    int terminal = -1;
    int tty = -1;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    // Gives two ends: the test reads from `terminal`, and the tool writes to `tty`. If this fails,
    // *exitCode is left untouched, so callers set it to -1 beforehand.
    if (::openpty(&terminal, &tty, nullptr, nullptr, &size) != 0)
        return {};
    QProcess tool;
    // Runs in the child before the tool is loaded. Standard error alone moves to the terminal;
    // standard output stays a pipe.
    tool.setChildProcessModifier([tty] { ::dup2(tty, STDERR_FILENO); });
    tool.start(scanTool(), arguments);
    // The child has its own copy of `tty` by then, so the test closes its copy next. Kept open, it
    // would count as a further writer and the reading loop would not see the end.
    const bool started = tool.waitForStarted(brindle::test::deadlineMs());
    ::close(tty);
    QByteArray received;
    // The terminal reads until the tool, its last writer, has closed it.
    while (started) {
        pollfd ready{terminal, POLLIN, 0};
        // The deadline applies to each wait for more output, not to the whole run. Reading goes on
        // while the tool works, so it cannot block on a full terminal buffer.
        if (::poll(&ready, 1, brindle::test::deadlineMs()) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        // On Linux, reading fails once the last writer has closed the terminal, so a negative
        // result is the usual end here and not an error.
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    ::close(terminal);
    tool.waitForFinished(brindle::test::deadlineMs());
    *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return received;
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
    void jsonLines_data();
    void jsonLines();
    void jsonSummaryOfCleanScan();
    void findsTheEicarFileByItsContent();
    void everyDetectedFileIsItsOwnRow();
    void rowsWithPath();
    void quiet();
    void progressOnTerminal();
    void noProgressOffTerminal_data();
    void noProgressOffTerminal();
};

void BrindleScanToolTest::initTestCase()
{
    // When initTestCase fails, Qt Test skips the other tests, so a missing tool gives this one
    // message instead of a failure for each run.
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
    // The second row's fields hold a tab, a line feed and a CR LF in the database. Each such
    // character becomes one blank, which is why "line one" and "line two" are two blanks apart.
    QTest::newRow("two detections in report order")
        << QList<QByteArray>{"deep/er/WORM.EXE", "x/odd.dll"} << QByteArray() << 1
        << QStringList{u"WORM.EXE\tWorm\tVirus\tHigh\tEats files"_s,
                       u"odd.dll\tOdd name\tSpy ware\tLow\tline one  line two"_s}
        << QStringList{start, kIgnoredLine, done, u"Number of Detected Files Found: 2"_s};
    // Worm.exe in the ignore list drops worm.exe, so case does not matter there. The tool counts
    // after the drop: no row, a count of 0 and status 0, with the 1 appearing in the ignore line.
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
    program.write(u"DatabasePassword.txt"_s, "\"secret\"\r\n");
    program.write(u"AntiIgnore.txt"_s, ignoreList);
    const QString location = program.makeFolder(u"scanned"_s);
    TreeBuilder tree(location);
    // The files are named but given no content, as these detections go by name.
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
    // Leaving out this call is the whole of the "missing database" case; the folder itself exists.
    if (problem != u"missing database"_s)
        writeScanDatabases(program.path(), {{u"worm.exe"_s, {}, {}, {}, {}}}, {}, u"pelltower9"_s);
    if (problem == u"wrong password"_s)
        program.write(u"DatabasePassword.txt"_s, "\"not it\"\r\n");
    if (problem == u"autoscan"_s)
        program.write(u"Autoscan.txt"_s, "\"ON\"\r\n");
    const QString location = program.makeFolder(u"scanned"_s);
    TreeBuilder(location).file("worm.exe");

    QStringList arguments{u"--program-folder"_s, program.path()};
    // The location itself is created in every case, so "missing location" points to a name below
    // it that nobody made.
    if (problem == u"missing location"_s)
        arguments.append(location + u"/nothere"_s);
    else if (problem != u"no location"_s)
        arguments.append(location);
    // Put in front, so the arguments after it are the valid ones and the unknown option is the
    // sole problem.
    if (problem == u"unknown option"_s)
        arguments.prepend(u"--bogus"_s);
    // Added at the very end, where no argument is left to serve as its value.
    if (problem == u"option without its value"_s)
        arguments.append(u"--program-folder"_s);
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    // One line in all: after an error none of the usual status lines may appear.
    QCOMPARE(run.err.size(), 1);
    QVERIFY(run.err.first().startsWith(u"brindle-scan: "_s));
    // pelltower9 is the password the databases were written with, so a message that quotes it
    // fails here.
    QVERIFY(!run.err.first().contains(u"pelltower9"_s));
}

void BrindleScanToolTest::jsonLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<bool>("nameIsText"); // valid UTF-8
    QTest::addColumn<bool>("pathIsText");

    const QString worm = u"worm.exe"_s;
    QTest::newRow("plain") << QByteArray("deep/er/Worm.exe") << worm << true << true;
    QTest::newRow("folder with blanks") << QByteArray("my files/worm.exe") << worm << true << true;
    QTest::newRow("tab in name") << QByteArray("a/tab\tname.exe") << u"tab\tname.exe"_s << true
                                 << true;
    QTest::newRow("line break in name")
        << QByteArray("a/line\nbreak.exe") << u"line\nbreak.exe"_s << true << true;
    QTest::newRow("quote and backslash in name")
        << QByteArray("a/say \"hi\"\\.exe") << u"say \"hi\"\\.exe"_s << true << true;
    // The bad bytes are in the folder's name only, so the path needs base64 while the file name
    // stays text.
    QTest::newRow("not UTF-8 in folder")
        << QByteArray("bad\xff\xfe/worm.exe") << worm << true << false;
    // Such a name decodes with the replacement character for its bad byte.
    QTest::newRow("not UTF-8 in name")
        << QByteArray("b/bad\xff.exe") << u"bad\uFFFD.exe"_s << false << false;
    // Names are matched as decoded, without the mark; the output keeps it.
    QTest::newRow("byte order mark leading the name") << QByteArray("c/\xef\xbb\xbf"
                                                                    "bom.exe")
                                                      << u"bom.exe"_s << true << true;
    QTest::newRow("letters beyond ASCII")
        << QByteArray("d\xc3\xbc/\xc3\xa9t\xc3\xa9.exe") << u"\u00e9t\u00e9.exe"_s << true << true;
}

void BrindleScanToolTest::jsonLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, definition);
    QFETCH(bool, nameIsText);
    QFETCH(bool, pathIsText);

    // Quotes and a line break in the definition's fields must come back unchanged from the JSON,
    // unlike in the rows, where a line break turns into a blank.
    const ScanSetup setup(
        {{definition, u"Bad \"one\""_s, u"Virus"_s, u"High"_s, u"Line\nbreak"_s}});
    TreeBuilder tree(setup.location);
    tree.file(file);
    // QDir cannot remove names that are not UTF-8: they go by their bytes.
    const auto removeFile = qScopeGuard([&] {
        // Works on raw bytes throughout, since a QString could not carry a name such as
        // bad\xff.exe unchanged.
        QByteArray path = tree.rawRoot() + '/' + file;
        ::unlink(path.constData());
        // Climbs one folder per round and stops at the root: deep/er/Worm.exe removes deep/er,
        // then deep. rmdir refuses a folder that still has entries, so nothing else can be lost.
        while ((path = path.left(path.lastIndexOf('/'))).size() > tree.rawRoot().size())
            ::rmdir(path.constData());
    });
    // A file that matches no definition and must not show up as a detection. With it the tree
    // holds at least two folders and two files, the four entries that the files_looked_at check
    // relies on.
    tree.file("clean/readme.txt");
    const RawRun run = runToolRaw(setup.arguments({u"--json"_s}));
    QCOMPARE(run.exitCode, 1);

    const QByteArrayList lines = run.out.split('\n');
    QCOMPARE(lines.size(), 3); // a detection, the summary, nothing after the last line feed
    QVERIFY(lines.last().isEmpty());
    QJsonParseError error;
    const QJsonObject detection = QJsonDocument::fromJson(lines.at(0), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QByteArray expectedPath = tree.rawRoot() + '/' + file;
    QCOMPARE(detection.value(u"type"_s).toString(), u"detection"_s);
    const QByteArray expectedName = file.mid(file.lastIndexOf('/') + 1);
    const QList<QByteArrayList> asPythonReadsThem{{expectedPath, expectedName}};
    // Covers every row, including the name led by a byte order mark, for which the comparison
    // through Qt is left out just below.
    QCOMPARE(pathsAndNamesAsPythonReadsThem(run.out), asPythonReadsThem);
    if (!expectedName.startsWith("\xef\xbb\xbf")) {
        QCOMPARE(fileSystemBytes(detection, u"path"_s), expectedPath);
        QCOMPARE(fileSystemBytes(detection, u"name"_s), expectedName);
    }
    // Text and base64 exclude each other for the path: path_base64 appears exactly when the path
    // is no string.
    QCOMPARE(detection.value(u"path"_s).isString(), pathIsText);
    QCOMPARE(detection.value(u"name"_s).isString(), nameIsText);
    QCOMPARE(detection.contains(u"path_base64"_s), !pathIsText);
    QCOMPARE(detection.value(u"problem_name"_s).toString(), u"Bad \"one\""_s);
    QCOMPARE(detection.value(u"problem_type"_s).toString(), u"Virus"_s);
    QCOMPARE(detection.value(u"severity"_s).toString(), u"High"_s);
    QCOMPARE(detection.value(u"description"_s).toString(), u"Line\nbreak"_s);
    QCOMPARE(detection.value(u"detected_by"_s).toString(), u"name"_s);

    const QJsonObject summary = QJsonDocument::fromJson(lines.at(1), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(summary.value(u"type"_s).toString(), u"summary"_s);
    QCOMPARE(summary.value(u"locations"_s).toArray(), QJsonArray{setup.location});
    QCOMPARE(summary.value(u"detections"_s).toInteger(), 1);
    // The summary repeats the status the process ended with, so a reader of the output alone gets
    // it too.
    QCOMPARE(summary.value(u"exit_status"_s).toInteger(), 1);
    // At least the location's files and folders; the temp folder's entries add to them.
    QVERIFY(summary.value(u"files_looked_at"_s).toInteger() >= 4);
    QVERIFY(summary.value(u"seconds"_s).toDouble() >= 0);
}

// The list the default installation ships finds the EICAR test file under
// an innocent name, in rows and in JSON Lines, whose signature carries the
// hash sha256sum gives; what the load of the lists skipped goes to standard
// error with the status lines.
void BrindleScanToolTest::findsTheEicarFileByItsContent()
{
    const ScanSetup setup;
    const QString lists = SignatureFolder::pathIn(setup.program.path());
    // QFile::copy does not create folders, so the target has to be there first.
    QVERIFY(QDir().mkpath(lists));
    QVERIFY(QFile::copy(SignatureFolder::pathIn(qEnvironmentVariable("BRINDLE_PROGRAM_DIR")) +
                            u"/eicar.hsb"_s,
                        lists + u"/eicar.hsb"_s));
    // A malformed line on purpose: the load has to skip it, say so on standard error and still use
    // the other list.
    writeHashList(lists, u"mine.sha256"_s, "not a sha256sum line\n");
    TreeBuilder tree(setup.location);
    tree.file("Pictures/holiday.jpg", eicarTestFile());
    // 68 bytes, the same size as the EICAR file, so a match by size alone would wrongly report
    // this one as well.
    tree.file("Pictures/beach.jpg", QByteArray(68, 'b'));
    const QByteArray path = tree.rawRoot() + "/Pictures/holiday.jpg";

    const ToolRun rows = runTool(setup.arguments({u"--with-path"_s}));
    QCOMPARE(rows.exitCode, 1);
    QCOMPARE(rows.out,
             QStringList{u"holiday.jpg\tEICAR-Test-File\tContent match\tHigh\tIts content matches "
                         "the hash list eicar.hsb: SHA-256 "
                         "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f, 68 "
                         "bytes.\t"_s +
                         QString::fromUtf8(path)});
    QVERIFY(rows.err.contains(u"Hash list mine.sha256: 1 line skipped: 1 with a bad hash."_s));
    QVERIFY(rows.err.contains(u"Number of Detected Files Found: 1"_s));

    const RawRun json = runToolRaw(setup.arguments({u"--json"_s}));
    QCOMPARE(json.exitCode, 1);
    // The first line is the detection; the summary comes after it.
    const QJsonObject detection = QJsonDocument::fromJson(json.out.split('\n').first()).object();
    QCOMPARE(detection.value(u"detected_by"_s).toString(), u"content"_s);
    QCOMPARE(detection.value(u"path"_s).toString().toUtf8(), path);
    QCOMPARE(detection.value(u"problem_name"_s).toString(), u"EICAR-Test-File"_s);
    const QJsonObject signature = detection.value(u"signature"_s).toObject();
    QCOMPARE(signature.value(u"list"_s).toString(), u"eicar.hsb"_s);
    QCOMPARE(signature.value(u"hash_kind"_s).toString(), u"sha256"_s);
    // The expected hash is computed by sha256sum from the file on disk, independently of the
    // tool's own hashing.
    QCOMPARE(signature.value(u"hash"_s).toString().toLatin1(),
             toolDigest(u"sha256sum"_s, QFile::decodeName(path)));
    QCOMPARE(signature.value(u"size"_s).toInteger(), 68);
}

// A content detection is a file, and scripts act on paths: every file whose
// content matches is its own row, whatever its name (two copies under one
// name, a third under another), as sha256sum finds them over the same tree;
// and every file of a known name is listed, though the window shows the
// name once.
void BrindleScanToolTest::everyDetectedFileIsItsOwnRow()
{
    const ScanSetup setup;
    const QString lists = SignatureFolder::pathIn(setup.program.path());
    QVERIFY(QDir().mkpath(lists));
    writeHashList(lists, u"eicar.hsb"_s, hsbLine(eicarTestFile(), "EICAR-Test-File"));
    TreeBuilder tree(setup.location);
    tree.file("Documents/holiday.txt", eicarTestFile());
    tree.file("Downloads/holiday.txt", eicarTestFile());
    tree.file("Work/report.doc", eicarTestFile());
    tree.file("Pictures/beach.jpg", QByteArray(68, 'b'));
    // Both are matched by name, in either case, and land in the other set than the EICAR copies.
    tree.file("a/worm.exe");
    tree.file("b/WORM.EXE");

    QStringList files;
    // The test walks the tree itself, so the expected paths do not come from the tool under test.
    QDirIterator walk(setup.location, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(walk.next());
    QProcess sha256sum;
    sha256sum.start(u"sha256sum"_s, files);
    QVERIFY(sha256sum.waitForFinished(deadlineMs()));
    const QByteArray eicarDigest =
        toolDigest(u"sha256sum"_s, files.filter(u"report.doc"_s).first());
    // sha256sum prints the digest, two blanks and then the path. The prefix keeps lines with the
    // wanted digest, and the same two blanks are cut off to leave the path.
    const QByteArray eicarLine = eicarDigest + "  ";
    QSet<QString> byContent;
    for (const QByteArray &line : sha256sum.readAllStandardOutput().split('\n')) {
        if (line.startsWith(eicarLine))
            byContent.insert(QString::fromUtf8(line.mid(eicarDigest.size() + 2)));
    }
    // Makes sure the reference is right first: if sha256sum had printed nothing, two empty sets
    // could compare as equal.
    QCOMPARE(byContent.size(), 3);

    const RawRun json = runToolRaw(setup.arguments({u"--json"_s}));
    QCOMPARE(json.exitCode, 1);
    QSet<QString> reportedByContent;
    QSet<QString> reportedByName;
    for (const QString &line : textLines(json.out)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(u"type"_s).toString() != u"detection"_s)
            continue;
        // A reference and not a copy, so the insert below reaches the set that was picked.
        QSet<QString> &set = object.value(u"detected_by"_s).toString() == u"content"_s
                                 ? reportedByContent
                                 : reportedByName;
        const QString path = object.value(u"path"_s).toString();
        // Checked before the insert, because a set would swallow a path that was reported twice.
        QVERIFY2(!set.contains(path), qPrintable(path));
        set.insert(path);
    }
    QCOMPARE(reportedByContent, byContent);
    QCOMPARE(reportedByName,
             (QSet<QString>{setup.location + u"/a/worm.exe"_s, setup.location + u"/b/WORM.EXE"_s}));

    const ToolRun rows = runTool(setup.arguments({u"--with-path"_s}));
    QCOMPARE(rows.exitCode, 1);
    // Three files by content and two by name.
    QCOMPARE(rows.out.size(), 5);
    for (const QString &path : byContent)
        QCOMPARE(rows.out.filter(u"\t"_s + path).size(), 1);
}

void BrindleScanToolTest::jsonSummaryOfCleanScan()
{
    const ScanSetup setup;
    TreeBuilder tree(setup.location);
    tree.file("worm.exe");
    tree.file("fine.exe");
    // Written in capitals while the file is worm.exe, so the entry has to match regardless of
    // case.
    setup.program.write(u"AntiIgnore.txt"_s, "WORM.EXE\r\n");
    const RawRun run = runToolRaw(setup.arguments({u"--json"_s}));
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = textLines(run.out);
    // The summary is printed even without a detection, so a reader of the JSON gets at least one
    // line.
    QCOMPARE(lines.size(), 1);
    const QJsonObject summary = QJsonDocument::fromJson(lines.first().toUtf8()).object();
    QCOMPARE(summary.value(u"type"_s).toString(), u"summary"_s);
    QCOMPARE(summary.value(u"detections"_s).toInteger(), 0);
    // The dropped file is counted here and not under detections, and the status stays 0.
    QCOMPARE(summary.value(u"ignored"_s).toInteger(), 1);
    QCOMPARE(summary.value(u"exit_status"_s).toInteger(), 0);
}

void BrindleScanToolTest::rowsWithPath()
{
    const ScanSetup setup;
    TreeBuilder tree(setup.location);
    tree.file("two words/worm.exe");
    // The same tree is scanned with and without the option, so the two outputs can differ only
    // through it.
    const ToolRun plain = runTool(setup.arguments({}));
    const ToolRun withPath = runTool(setup.arguments({u"--with-path"_s}));
    QCOMPARE(withPath.exitCode, 1);
    QCOMPARE(withPath.out.size(), 1);
    const QStringList columns = withPath.out.first().split(u'\t');
    // Five columns as in a plain row, and the path as the sixth. The blank in "two words" does not
    // split it, since tabs separate the columns.
    QCOMPARE(columns.size(), 6);
    QCOMPARE(columns.last(), setup.location + u"/two words/worm.exe"_s);
    // A reader of the five columns finds them as they were.
    QCOMPARE(plain.out, QStringList{columns.mid(0, 5).join(u'\t')});
}

void BrindleScanToolTest::quiet()
{
    const ScanSetup setup;
    TreeBuilder(setup.location).file("worm.exe");
    const ToolRun run = runTool(setup.arguments({u"--quiet"_s}));
    QCOMPARE(run.exitCode, 1);
    // Quiet silences standard error alone; the result rows are still printed.
    QCOMPARE(run.out, QStringList{u"worm.exe\tWorm\tVirus\tHigh\tEats files"_s});
    QCOMPARE(run.err, QStringList());

    // A second run on a terminal, where progress would normally show. The short option must hold
    // that back as well, so not one byte may arrive.
    int exitCode = -1;
    const QByteArray terminal = runOnTerminal(setup.arguments({u"-q"_s}), 80, &exitCode);
    QCOMPARE(exitCode, 1);
    QCOMPARE(terminal, QByteArray());
}

void BrindleScanToolTest::progressOnTerminal()
{
    const ScanSetup setup;
    TreeBuilder tree(setup.location);
    tree.file("worm.exe");
    // A folder name that would move the cursor and ring the bell on a terminal.
    tree.file("\x1b[2Jtrap\x07/x.exe");
    // Narrow on purpose: the length check below then tests against a width that a progress line
    // could easily exceed.
    constexpr int kColumns = 40;
    int exitCode = -1;
    const QByteArray terminal = runOnTerminal(setup.arguments({}), kColumns, &exitCode);
    QCOMPARE(exitCode, 1);

    // The line is rewritten in place, then blanked; the status lines follow.
    const qsizetype statusStart = terminal.indexOf("Scanning in progress...Please Wait..");
    // Greater than 0 and not merely found: something must have been written before the status
    // lines, and that part is the progress.
    QVERIFY2(statusStart > 0, terminal.constData());
    const QByteArray progress = terminal.left(statusStart);
    QVERIFY(progress.startsWith('\r'));
    QVERIFY(progress.contains("files looked at"));
    // The closing carriage return puts the cursor back in the first column, so the status lines
    // start on the blanked line.
    QVERIFY(progress.endsWith('\r'));
    QVERIFY(!progress.contains('\n'));
    // The folder's escape and bell characters must not reach the terminal raw; neither may occur
    // anywhere in the progress part.
    QVERIFY(!progress.contains('\x1b'));
    QVERIFY(!progress.contains('\x07'));
    const QByteArrayList shown = progress.split('\r');
    // Strictly shorter than the width: a line that wrapped could not be rewritten by a carriage
    // return, which goes back only to the start of the current row.
    for (const QByteArray &line : shown)
        QVERIFY2(QString::fromUtf8(line).size() < kColumns, line.constData());
    // "\rtext\r    \r" splits into an empty string, text, blanks and an empty string, so the
    // blanking is the last but one.
    QVERIFY(shown.at(shown.size() - 2).trimmed().isEmpty()); // blanked at the end
    // The pseudo-terminal turns each line feed into CR LF.
    QVERIFY(terminal.endsWith("Number of Detected Files Found: 1\r\n"));
}

void BrindleScanToolTest::noProgressOffTerminal_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("standard error a file") << true;
    QTest::newRow("standard error a pipe") << false;
}

void BrindleScanToolTest::noProgressOffTerminal()
{
    QFETCH(bool, toFile);
    const ScanSetup setup;
    TreeBuilder(setup.location).file("worm.exe");
    QTemporaryDir logs;
    const QString errFile = logs.filePath(u"err.txt"_s);
    // For a pipe the lambda does nothing, and the tool's standard error comes back in run.err.
    const RawRun run = runToolRaw(setup.arguments({}), [&](QProcess &tool) {
        if (toFile)
            tool.setStandardErrorFile(errFile);
    });
    QCOMPARE(run.exitCode, 1);
    QByteArray err = run.err;
    if (toFile) {
        QFile file(errFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        err = file.readAll();
    }
    // The whole list is compared, so any progress text would show as an extra or altered line.
    QCOMPARE(textLines(err), (QStringList{u"Scanning in progress...Please Wait.."_s, kIgnoredLine,
                                          u"Scanning Complete, Results are below"_s,
                                          u"Number of Detected Files Found: 1"_s}));
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(BrindleScanToolTest)
#include "tst_brindle_scan.moc"
