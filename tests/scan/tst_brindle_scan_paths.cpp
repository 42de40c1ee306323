// What brindle-scan is given and what it prints of it: files and folders,
// paths that are not UTF-8, paths that cannot be scanned, folders it may not
// read, names that hold control characters, and an interrupt mid-scan.

#include "scan_tool_run.h"
#include "signatures/signature_folder.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/tree_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

QJsonObject lastJsonLine(const QByteArray &out)
{
    const QByteArrayList lines = out.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

QByteArrayList outLines(const QByteArray &out)
{
    QByteArrayList lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Gives a tree to the user nobody, so that the tool run as nobody reads what
// it may and no more (root reads every folder whatever its mode).
bool giveToNobody(const QString &path)
{
    QProcess chown;
    chown.start(u"chown"_s, {u"-R"_s, u"nobody"_s, path});
    return chown.waitForFinished(deadlineMs()) && chown.exitCode() == 0 &&
           ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// A FUSE file system with one file, slow.bin, of `size` bytes, whose read
// never answers: a scan that reads it waits there until the server ends.
class BlockingFileSystem {
public:
    explicit BlockingFileSystem(qint64 size)
    {
        m_server.setProgram(u"/usr/bin/python3"_s);
        m_server.setArguments({u"-c"_s, uR"(import errno, stat, sys, threading, time
from fusepy import FUSE, Operations
size = int(sys.argv[2])
class Blocking(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path == "/slow.bin":
            old = time.time() - 3600
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=size,
                        st_mtime=old, st_ctime=old, st_atime=old)
        raise OSError(errno.ENOENT, "")
    def readdir(self, path, fh):
        return [".", "..", "slow.bin"]
    def read(self, path, length, offset, fh):
        threading.Event().wait()
FUSE(Blocking(), sys.argv[1], foreground=True)
)"_s,
                               m_mountPoint.path(), QString::number(size)});
        m_server.start();
    }
    ~BlockingFileSystem()
    {
        end();
        QProcess::execute(u"umount"_s, {u"-l"_s, m_mountPoint.path()});
    }
    // Waits until the file system answers at its mount point.
    bool mounted()
    {
        return waitUntil(
            [this] { return QFileInfo::exists(m_mountPoint.filePath(u"slow.bin"_s)); });
    }
    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished(deadlineMs());
    }
    QString path() const { return m_mountPoint.path(); }

private:
    QTemporaryDir m_mountPoint;
    QProcess m_server;
};

} // namespace

class BrindleScanPathsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locations_data();
    void locations();
    void pathsThatAreNotUtf8_data();
    void pathsThatAreNotUtf8();
    void controlCharactersInRows_data();
    void controlCharactersInRows();
    void controlCharactersOnStandardError();
    void unreadableFolders_data();
    void unreadableFolders();
    void windowProcedureOnlyWhenAsked_data();
    void windowProcedureOnlyWhenAsked();
    void rowsAsFoundAndInterrupt();
};

void BrindleScanPathsTest::locations_data()
{
    QTest::addColumn<QStringList>("given"); // relative to the scanned folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("errors");

    const QStringList none;
    QTest::newRow("a folder") << QStringList{u"."_s} << 1 << 2 << none;
    QTest::newRow("a file") << QStringList{u"sub/worm.exe"_s} << 1 << 1 << none;
    QTest::newRow("a folder and a file in it, the file once")
        << QStringList{u"."_s, u"sub/worm.exe"_s} << 1 << 2 << none;
    QTest::newRow("a link to a file") << QStringList{u"link"_s} << 1 << 1 << none;
    QTest::newRow("a clean file") << QStringList{u"fine.exe"_s} << 0 << 0 << none;
    QTest::newRow("missing beside a folder")
        << QStringList{u"nothere"_s, u"."_s} << 1 << 2
        << QStringList{u"brindle-scan: no such file or folder: nothere"_s};
    QTest::newRow("missing beside a clean file")
        << QStringList{u"fine.exe"_s, u"nothere"_s} << 2 << 0
        << QStringList{u"brindle-scan: no such file or folder: nothere"_s};
    QTest::newRow("missing alone")
        << QStringList{u"nothere"_s} << 2 << 0
        << QStringList{u"brindle-scan: no such file or folder: nothere"_s};
    QTest::newRow("a device") << QStringList{u"/dev/null"_s, u"worm.exe"_s} << 1 << 1
                              << QStringList{
                                     u"brindle-scan: neither a file nor a folder: /dev/null"_s};
}

// Every path given is scanned, a file as well as a folder; one that cannot
// be is told and the others are scanned all the same, and a scan that found
// nothing while some path could not be scanned is no clean answer.
void BrindleScanPathsTest::locations()
{
    QFETCH(QStringList, given);
    QFETCH(int, exitCode);
    QFETCH(int, rows);
    QFETCH(QStringList, errors);

    const ScanSetup setup;
    TreeBuilder tree(setup.location);
    tree.file("worm.exe");
    tree.file("sub/worm.exe");
    tree.file("fine.exe");
    tree.symlink("link", "sub/worm.exe");
    QProcess tool;
    tool.setWorkingDirectory(setup.location);
    tool.start(scanTool(),
               QStringList{u"--program-folder"_s, setup.program.path(), u"-q"_s} + given);
    QVERIFY(tool.waitForFinished(deadlineMs(60000)));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    QCOMPARE(outLines(tool.readAllStandardOutput()).size(), rows);
    QCOMPARE(textLines(tool.readAllStandardError()), errors);
}

void BrindleScanPathsTest::pathsThatAreNotUtf8_data()
{
    QTest::addColumn<bool>("fromInside"); // the working folder is the one not UTF-8
    QTest::addColumn<QByteArray>("given");
    QTest::newRow("the folder by its full path") << false << QByteArray("d\xff\xfe");
    QTest::newRow("the file by its full path") << false << QByteArray("d\xff\xfe/in/holiday.txt");
    QTest::newRow("dot inside the folder") << true << QByteArray(".");
    QTest::newRow("a file inside the folder") << true << QByteArray("in/holiday.txt");
}

// A folder whose name is not UTF-8 is found, entered and reported by its
// bytes, however it is named on the command line.
void BrindleScanPathsTest::pathsThatAreNotUtf8()
{
    QFETCH(bool, fromInside);
    QFETCH(QByteArray, given);

    ScanSetup setup;
    const QString lists = SignatureFolder::pathIn(setup.program.path());
    writeHashList(lists, u"eicar.hsb"_s, hsbLine(eicarTestFile(), "EICAR-Test-File"));
    TreeBuilder tree(setup.location);
    tree.file("d\xff\xfe/in/holiday.txt", eicarTestFile());
    const QByteArray folder = tree.rawRoot() + "/d\xff\xfe";
    const QByteArray file = folder + "/in/holiday.txt";
    const auto removeTree = qScopeGuard([&] {
        ::unlink(file.constData());
        ::rmdir(QByteArray(folder + "/in").constData());
        ::rmdir(folder.constData());
    });

    // QProcess hands its arguments over as UTF-8, which would turn the bytes
    // into U+FFFD: a shell makes them from octal escapes in its environment.
    const QByteArray target = fromInside ? given : tree.rawRoot() + '/' + given;
    const auto escaped = [](const QByteArray &bytes) {
        QByteArray out;
        for (const char c : bytes)
            out += "\\0" + QByteArray::number(static_cast<unsigned char>(c), 8);
        return QString::fromLatin1(out);
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HERE"_s, escaped(fromInside ? folder : tree.rawRoot()));
    environment.insert(u"TARGET"_s, escaped(target));
    environment.insert(u"TOOL"_s, scanTool());
    environment.insert(u"PROGRAM"_s, setup.program.path());
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setProgram(u"/bin/sh"_s);
    tool.setArguments({u"-c"_s, u"cd \"$(printf %b \"$HERE\")\" && exec \"$TOOL\" --json "
                                "--program-folder \"$PROGRAM\" \"$(printf %b \"$TARGET\")\""_s});
    tool.start();
    QVERIFY(tool.waitForFinished(deadlineMs(60000)));
    const QByteArray out = tool.readAllStandardOutput();
    QVERIFY2(tool.exitCode() == 1, tool.readAllStandardError().constData());
    const QJsonObject detection = QJsonDocument::fromJson(out.split('\n').first()).object();
    QCOMPARE(fileSystemBytes(detection, u"path"_s), file);
    const QJsonObject summary = lastJsonLine(out);
    const QByteArray location = fromInside && given == "." ? folder
                                : fromInside               ? folder + '/' + given
                                                           : target;
    QCOMPARE(QByteArray::fromBase64(
                 summary.value(u"locations_base64"_s).toArray().first().toString().toLatin1()),
             location);
}

void BrindleScanPathsTest::controlCharactersInRows_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QString>("definition"); // the name as the scan decodes it
    QTest::addColumn<QByteArray>("shownName");

    QTest::newRow("terminal title") << QByteArray("\x1b]0;owned\x07x.exe")
                                    << u"\x1b]0;owned\x07x.exe"_s << QByteArray("?]0;owned?x.exe");
    QTest::newRow("clear screen") << QByteArray("\x1b[2Jx.exe") << u"\x1b[2Jx.exe"_s
                                  << QByteArray("?[2Jx.exe");
    QTest::newRow("DEL") << QByteArray("a\x7f.exe") << u"a\x7f.exe"_s << QByteArray("a?.exe");
    QTest::newRow("C1 in UTF-8") << QByteArray("\xc2\x9b"
                                               "2Jx.exe")
                                 << u"\u009b2Jx.exe"_s << QByteArray("?2Jx.exe");
    QTest::newRow("C1 as a lone byte") << QByteArray("\x9b"
                                                     "2Jx.exe")
                                       << u"\uFFFD2Jx.exe"_s << QByteArray("?2Jx.exe");
    // The name column keeps the bytes, as the path column does.
    QTest::newRow("not UTF-8") << QByteArray("bad\xff.exe") << u"bad\uFFFD.exe"_s
                               << QByteArray("bad\xff.exe");
    QTest::newRow("letters beyond ASCII")
        << QByteArray("\xc3\xa9t\xc3\xa9.exe") << u"\u00e9t\u00e9.exe"_s
        << QByteArray("\xc3\xa9t\xc3\xa9.exe");
}

// A file name that would clear the screen or retitle the terminal reaches
// it with its control characters as "?", in the name and the path columns;
// JSON keeps the name exact.
void BrindleScanPathsTest::controlCharactersInRows()
{
    QFETCH(QByteArray, fileName);
    QFETCH(QString, definition);
    QFETCH(QByteArray, shownName);

    const ScanSetup setup({{definition, u"Bad"_s, u"Virus"_s, u"High"_s, u"Bad \x1b[2J"_s}});
    TreeBuilder tree(setup.location);
    tree.file("in/" + fileName);
    const QByteArray path = tree.rawRoot() + "/in/" + fileName;
    const auto removeFile = qScopeGuard([&] { ::unlink(path.constData()); });

    const RawRun rows = runToolRaw(setup.arguments({u"--with-path"_s}));
    QCOMPARE(rows.exitCode, 1);
    const QByteArrayList columns = outLines(rows.out).value(0).split('\t');
    QCOMPARE(columns.size(), 6);
    QCOMPARE(columns.first(), shownName);
    QCOMPARE(columns.at(4), QByteArray("Bad ?[2J"));
    QCOMPARE(columns.last(), tree.rawRoot() + "/in/" + shownName);

    const RawRun json = runToolRaw(setup.arguments({u"--json"_s}));
    const QJsonObject detection = QJsonDocument::fromJson(json.out.split('\n').first()).object();
    QCOMPARE(fileSystemBytes(detection, u"name"_s), fileName);
    QCOMPARE(fileSystemBytes(detection, u"path"_s), path);
}

// The names of hash lists reach standard error in the load's status lines:
// their control characters are shown as "?" there too.
void BrindleScanPathsTest::controlCharactersOnStandardError()
{
    const ScanSetup setup;
    writeHashList(SignatureFolder::pathIn(setup.program.path()), u"\x1b]0;owned\x07.sha256"_s,
                  "not a sha256sum line\n");
    TreeBuilder(setup.location).file("fine.exe");
    const RawRun run = runToolRaw(setup.arguments({}));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains("Hash list ?]0;owned?.sha256: 1 line skipped"), run.err.constData());
    QVERIFY(!run.err.contains('\x1b'));
    QVERIFY(!run.err.contains('\x07'));
}

void BrindleScanPathsTest::unreadableFolders_data()
{
    QTest::addColumn<bool>("foundElsewhere");
    QTest::newRow("nothing found") << false;
    QTest::newRow("found elsewhere") << true;
}

// A folder the user may not read hides whatever is in it: the scan says so
// on standard error and in its summary, and when it found nothing it does
// not answer clean. Run as nobody, since root reads every folder.
void BrindleScanPathsTest::unreadableFolders()
{
    QFETCH(bool, foundElsewhere);
    if (::geteuid() != 0)
        QSKIP("needs root, to run the tool as nobody on a tree nobody owns");
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (setpriv.isEmpty() || !::getpwnam("nobody"))
        QSKIP("needs setpriv and the user nobody");

    const ScanSetup setup;
    TreeBuilder tree(setup.location);
    tree.file("locked/msblast.exe");
    tree.file("locked/worm.exe");
    if (foundElsewhere)
        tree.file("open/worm.exe");
    QVERIFY(giveToNobody(setup.program.path()));
    const QByteArray locked = tree.rawRoot() + "/locked";
    QCOMPARE(::chmod(locked.constData(), 0), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(locked.constData(), 0755); });

    QProcess tool;
    tool.start(setpriv, QStringList{u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s,
                                    scanTool()} +
                            setup.arguments({u"--json"_s}));
    QVERIFY(tool.waitForFinished(deadlineMs(60000)));
    const int expectedExit = foundElsewhere ? 1 : 2;
    QCOMPARE(tool.exitCode(), expectedExit);
    const QStringList err = textLines(tool.readAllStandardError());
    QVERIFY2(err.contains(u"1 folder could not be read: "_s + QFile::decodeName(locked)),
             qPrintable(err.join(u'\n')));
    const QJsonObject summary = lastJsonLine(tool.readAllStandardOutput());
    QCOMPARE(summary.value(u"unreadable_folders"_s).toInteger(), 1);
    QCOMPARE(summary.value(u"first_unreadable_folder"_s).toString(), QFile::decodeName(locked));
    QCOMPARE(summary.value(u"exit_status"_s).toInteger(), expectedExit);
}

void BrindleScanPathsTest::windowProcedureOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("asked");
    QTest::newRow("the paths given alone") << false;
    QTest::newRow("the window's procedure") << true;
}

// A shell user's scan scans the paths given: it lists no /tmp and writes no
// timestamp.txt, and counts what it looked at; the window's whole procedure
// is one option away. The tool runs in a mount namespace of its own whose
// /tmp is a fresh tmpfs (the test's folder bound back into it), so that the
// listing sees only the test's file and no mount another process made there.
void BrindleScanPathsTest::windowProcedureOnlyWhenAsked()
{
    QFETCH(bool, asked);
    if (::geteuid() != 0 || QStandardPaths::findExecutable(u"unshare"_s).isEmpty())
        QSKIP("needs root and unshare for a /tmp of the tool's own");
    const ScanSetup setup(
        {{u"left-in-temp.txt"_s, u"Temp"_s, u"Virus"_s, u"High"_s, u"In /tmp"_s}});
    QVERIFY2(setup.program.path().startsWith(u"/tmp/"_s), "the test's folder lies in /tmp");
    TreeBuilder tree(setup.location);
    tree.file("a/fine.exe");
    tree.file("b.txt");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"WORK"_s, setup.program.path());
    environment.insert(u"TOOL"_s, scanTool());
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(u"unshare"_s,
               QStringList{u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-ec"_s,
                           uR"(exec 3<"$WORK"
mount -t tmpfs brindle-test-tmp /tmp
mkdir -p "$WORK"
mount --no-canonicalize --bind /proc/self/fd/3 "$WORK"
exec 3<&-
: > /tmp/left-in-temp.txt
shift
exec "$TOOL" "$@")"_s,
                           u"sh"_s, u"--"_s} +
                   setup.arguments(asked ? QStringList{u"--json"_s, u"--window-procedure"_s}
                                         : QStringList{u"--json"_s}));
    QVERIFY(tool.waitForFinished(deadlineMs(60000)));
    const QByteArray out = tool.readAllStandardOutput();
    QVERIFY2(tool.exitCode() == (asked ? 1 : 0), tool.readAllStandardError().constData());
    QCOMPARE(setup.program.exists(u"timestamp.txt"_s), asked);
    const QJsonObject summary = lastJsonLine(out);
    QCOMPARE(summary.value(u"detections"_s).toInteger(), asked ? 1 : 0);
    // The folder a, its file, and b.txt; the temp folder's two entries besides.
    QCOMPARE(summary.value(u"files_looked_at"_s).toInteger(), asked ? 5 : 3);
}

// Each row is printed as its file is found: a scan held up in its second
// location has printed the first one's, and Ctrl-C then keeps them and says
// that the scan did not end.
void BrindleScanPathsTest::rowsAsFoundAndInterrupt()
{
    if (::geteuid() != 0 || !QFileInfo::exists(u"/dev/fuse"_s))
        QSKIP("needs root and /dev/fuse to serve a FUSE file system");
    if (QProcess::execute(u"/usr/bin/python3"_s, {u"-c"_s, u"import fusepy"_s}) != 0)
        QSKIP("needs python3-fusepy");
    const ScanSetup setup;
    writeHashList(SignatureFolder::pathIn(setup.program.path()), u"eicar.hsb"_s,
                  hsbLine(eicarTestFile(), "EICAR-Test-File"));
    TreeBuilder(setup.location).file("worm.exe");
    BlockingFileSystem blocking(eicarTestFile().size());
    QVERIFY(blocking.mounted());

    QProcess tool;
    tool.start(scanTool(),
               {u"--program-folder"_s, setup.program.path(), setup.location, blocking.path()});
    QByteArray out;
    QVERIFY(waitUntil([&] {
        out += tool.readAllStandardOutput();
        return out.contains("worm.exe\tWorm");
    }));
    QCOMPARE(tool.state(), QProcess::Running); // still reading slow.bin
    ::kill(pid_t(tool.processId()), SIGINT);
    QByteArray err;
    QVERIFY(waitUntil([&] {
        err += tool.readAllStandardError();
        return err.contains("brindle-scan: interrupted\n");
    }));
    // The signal ends it (a read it waits in ends with the server at the latest).
    blocking.end();
    QVERIFY(waitUntil([&] { return tool.state() == QProcess::NotRunning; }));
    QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
    QVERIFY(out.contains("worm.exe\tWorm"));
}

QTEST_GUILESS_MAIN(BrindleScanPathsTest)
#include "tst_brindle_scan_paths.moc"
