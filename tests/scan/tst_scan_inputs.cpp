#include "scan_tool_run.h"
#include "signatures/signature_folder.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/required_input.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// A program folder with no definitions by name, and the hash lists given.
struct HashListSetup {
    HashListSetup()
    {
        writeScanDatabases(program.path(), {}, {}, u"secret"_s);
        program.write(u"DatabasePassword.txt"_s, "\"secret\"\r\n");
        location = program.makeFolder(u"scanned"_s);
    }
    void list(const QString &fileName, const QByteArray &lines) const
    {
        writeHashList(SignatureFolder::pathIn(program.path()), fileName, lines);
    }
    RawRun scan(const QStringList &options, const QString &where = {}) const
    {
        return runToolRaw(QStringList{u"--program-folder"_s, program.path()} + options +
                          QStringList{where.isEmpty() ? location : where});
    }
    TempProgramFolder program;
    QString location;
};

QByteArray sha1Line(const QString &path, const QByteArray &name)
{
    return toolDigest(u"sha1sum"_s, path) + ':' + QByteArray::number(QFileInfo(path).size()) + ':' +
           name + '\n';
}

// A file system served by growing_file_fs.py on a folder of the test's own,
// unmounted when it goes.
class GrowingFileSystem {
public:
    explicit GrowingFileSystem(const QString &mountPoint, const QString &contentFile)
        : m_mountPoint(mountPoint)
    {
        m_server.start(u"/usr/bin/python3"_s, {QDir(qEnvironmentVariable("BRINDLE_SOURCE_DIR"))
                                                   .filePath(u"tests/scan/growing_file_fs.py"_s),
                                               mountPoint, contentFile});
        m_mounted = waitUntil([this] {
                        return QFileInfo::exists(m_mountPoint + u"/sample.com"_s) ||
                               m_server.state() == QProcess::NotRunning;
                    }) &&
                    m_server.state() == QProcess::Running;
    }
    ~GrowingFileSystem()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(deadlineMs()))
            m_server.kill();
        if (QFileInfo::exists(m_mountPoint + u"/sample.com"_s))
            QProcess::execute(u"umount"_s, {u"-l"_s, m_mountPoint});
    }
    bool isMounted() const { return m_mounted; }
    QString errors() { return QString::fromLocal8Bit(m_server.readAllStandardError()); }

private:
    QString m_mountPoint;
    QProcess m_server;
    bool m_mounted = false;
};

} // namespace

// What brindle-scan makes of the inputs a user (or another user) can hand a
// content check: files that change while they are read, hash lists made for
// ClamAV, and files that are mostly holes.
class ScanInputsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void aSampleWhoseModeKeepsChangingIsFound();
    void aFileThatKeepsChangingIsNotChecked();
    void sha1ListsFindWhatClamscanFinds();
    void mostlyHolesAreCheckedByNameOnly();
};

void ScanInputsTest::initTestCase()
{
    if (!QFileInfo(qEnvironmentVariable("BRINDLE_SCAN_TOOL")).isExecutable())
        QFAIL("BRINDLE_SCAN_TOOL does not name the built brindle-scan");
}

// The mode of a listed sample changes all the time while it is scanned
// (chmod 644, chmod 640, ...): its bytes stay, and it is found every time.
void ScanInputsTest::aSampleWhoseModeKeepsChangingIsFound()
{
    const HashListSetup setup;
    setup.list(u"eicar.hsb"_s, hsbLine(eicarTestFile(), "EICAR-Test-File"));
    TreeBuilder tree(setup.location);
    tree.file("eicar.com", eicarTestFile());
    const QByteArray path = tree.rawRoot() + "/eicar.com";

    std::atomic<bool> done{false};
    const std::unique_ptr<QThread> modes(QThread::create([&] {
        for (bool readable = true; !done.load(); readable = !readable)
            ::chmod(path.constData(), readable ? 0644 : 0640);
    }));
    modes->start();
    QList<int> exitCodes;
    QList<QSet<QString>> found;
    for (int scan = 0; scan < 5; ++scan) {
        const RawRun run = setup.scan({u"--json"_s});
        exitCodes.append(run.exitCode);
        found.append(detectedPaths(run.out));
    }
    done = true;
    QVERIFY(modes->wait(QDeadlineTimer(deadlineMs())));
    QCOMPARE(exitCodes, QList<int>(5, 1));
    QCOMPARE(found, QList<QSet<QString>>(5, QSet<QString>{QString::fromUtf8(path)}));
}

// A listed size whose file keeps growing while it is read, every time it is
// read: the scan says it could not check it, and a scan that found nothing
// else does not say clean.
void ScanInputsTest::aFileThatKeepsChangingIsNotChecked()
{
    if (::geteuid() != 0 || !QFileInfo::exists(u"/dev/fuse"_s))
        QSKIP("mounting a FUSE file system needs root and /dev/fuse");
    if (QProcess::execute(u"/usr/bin/python3"_s, {u"-c"_s, u"import fusepy"_s}) != 0)
        BRINDLE_SKIP_UNLESS_CI("python3-fusepy is not installed");
    const HashListSetup setup;
    setup.list(u"eicar.hsb"_s, hsbLine(eicarTestFile(), "EICAR-Test-File"));
    const QString mountPoint = setup.program.makeFolder(u"growing"_s);
    setup.program.write(u"sample"_s, eicarTestFile());
    GrowingFileSystem served(mountPoint, setup.program.filePath(u"sample"_s));
    QVERIFY2(served.isMounted(), qPrintable(served.errors()));

    const RawRun rows = setup.scan({}, mountPoint);
    QCOMPARE(rows.exitCode, 2);
    QCOMPARE(rows.out, QByteArray());
    const QByteArray line = "1 file(s) could not be checked: they kept changing while they were "
                            "read, for example " +
                            QFile::encodeName(mountPoint) + "/sample.com\n";
    QVERIFY2(rows.err.contains(line), rows.err.constData());

    const RawRun json = setup.scan({u"--json"_s}, mountPoint);
    QCOMPARE(json.exitCode, 2);
    const QList<QJsonObject> objects = jsonObjects(json.out);
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects.first().value(u"files_not_checked"_s).toInteger(), 1);
    QCOMPARE(objects.first().value(u"exit_status"_s).toInteger(), 2);
}

// An .hsb list of SHA-1 lines, as sha1sum gives the hashes, with a SHA-256
// line beside them: brindle-scan finds the very files clamscan finds with
// the same list.
void ScanInputsTest::sha1ListsFindWhatClamscanFinds()
{
    const HashListSetup setup;
    TreeBuilder tree(setup.location);
    tree.file("Pictures/holiday.jpg", eicarTestFile());
    tree.file("Documents/report.doc", QByteArray("a document that some list names\n"));
    tree.file("Documents/letter.doc", QByteArray("a letter of the same length, not listed"));
    tree.file("Music/song.mp3", QByteArray(4099, 's'));
    tree.file("Music/other.mp3", QByteArray(4099, 't'));
    const QString root = QString::fromUtf8(tree.rawRoot());
    const QByteArray lines = sha1Line(root + u"/Pictures/holiday.jpg"_s, "Eicar-Sha1") +
                             sha1Line(root + u"/Documents/report.doc"_s, "Report-Sha1") +
                             hsbLine(QByteArray(4099, 's'), "Song-Sha256");
    QVERIFY(!lines.startsWith(':'));
    setup.list(u"clam.hsb"_s, lines);

    const RawRun ours = setup.scan({u"--json"_s});
    QCOMPARE(ours.exitCode, 1);
    const QSet<QString> expected{root + u"/Pictures/holiday.jpg"_s,
                                 root + u"/Documents/report.doc"_s, root + u"/Music/song.mp3"_s};
    QCOMPARE(detectedPaths(ours.out), expected);
    for (const QJsonObject &object : jsonObjects(ours.out)) {
        if (object.value(u"type"_s) != u"detection"_s)
            continue;
        const QJsonObject signature = object.value(u"signature"_s).toObject();
        const bool song = object.value(u"path"_s).toString().endsWith(u"song.mp3"_s);
        QCOMPARE(signature.value(u"hash_kind"_s).toString(), song ? u"sha256"_s : u"sha1"_s);
    }

    const QString listPath = SignatureFolder::pathIn(setup.program.path()) + u"/clam.hsb"_s;
    const RawRun clam = runProgramRaw(u"clamscan"_s, {u"--no-summary"_s, u"--infected"_s, u"-r"_s,
                                                      u"-d"_s, listPath, setup.location});
    if (clam.exitCode < 0)
        BRINDLE_SKIP_UNLESS_CI("clamscan did not run");
    QCOMPARE(clam.exitCode, 1);
    QSet<QString> clamFound;
    for (const QByteArray &line : clam.out.split('\n')) {
        if (line.endsWith(" FOUND"))
            clamFound.insert(QString::fromUtf8(line.left(line.lastIndexOf(": "))));
    }
    QCOMPARE(clamFound, expected);
}

// A file of a listed size that is all holes costs nothing to make and its
// whole size to hash: it is not read, and the scan says so.
void ScanInputsTest::mostlyHolesAreCheckedByNameOnly()
{
    constexpr qint64 kSize = qint64(64) << 20;
    const HashListSetup setup;
    TreeBuilder tree(setup.location);
    for (const char *name : {"a.bin", "b.bin", "c.bin"}) {
        QFile planted(setup.location + u'/' + QString::fromLatin1(name));
        QVERIFY(planted.open(QIODevice::WriteOnly) && planted.resize(kSize));
    }
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(setup.location + u"/a.bin"_s).constData(), &status), 0);
    if (status.st_blocks * 512 * 8 >= kSize)
        QSKIP("this file system does not keep holes");
    const QByteArray zeros = toolDigest(u"sha256sum"_s, setup.location + u"/a.bin"_s);
    setup.list(u"zeros.sha256"_s, zeros + "  zeros.bin\n");
    setup.list(u"sized.hsb"_s, zeros + ':' + QByteArray::number(kSize) + ":Zeros\n");

    const RawRun run = setup.scan({});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("3 file(s) were checked by name only: larger than 1 GiB, mostly "
                              "holes, or past the scan's reading limit\n"),
             run.err.constData());
}

QTEST_GUILESS_MAIN(ScanInputsTest)
#include "tst_scan_inputs.moc"
