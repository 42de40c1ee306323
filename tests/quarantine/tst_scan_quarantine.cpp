// brindle-scan --quarantine, run as the user runs it: what it detects goes
// into the program folder's quarantine, and it says where each file went.

#include "../scan/scan_tool_run.h"
#include "quarantine/quarantine_store.h"
#include "signatures/signature_folder.h"
#include "support/hash_list_files.h"
#include "support/required_input.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace brindle::test;
using brindle::QuarantineRecord;
using brindle::QuarantineStore;
using brindle::SignatureFolder;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The files under a folder, by their paths below it.
QSet<QString> filesUnder(const QString &folder)
{
    QSet<QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next().mid(folder.size() + 1));
    return files;
}

// Lays the same tree in a folder: two files of the listed content, others
// that only look like them.
void layTree(const QString &root)
{
    writeFile(root + u"/Pictures/holiday.jpg"_s, eicarTestFile());
    writeFile(root + u"/Downloads/tool.exe"_s, eicarTestFile());
    writeFile(root + u"/Downloads/notes.txt"_s, "not listed");
    writeFile(root + u"/Documents/near.doc"_s, eicarTestFile().chopped(1) + 'X');
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestScanQuarantine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movesWhatItDetectsAndSaysWhere_data();
    void movesWhatItDetectsAndSaysWhere();
    void leavesFilesWhenTheQuarantineCannotBeUsed();
    void movesWhatClamscanMoves();
};

void TestScanQuarantine::movesWhatItDetectsAndSaysWhere_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("rows") << false;
    QTest::newRow("json") << true;
}

// Two files of one detected name, in two folders, are kept apart; a clean
// file stays; each kept file is given back byte for byte.
void TestScanQuarantine::movesWhatItDetectsAndSaysWhere()
{
    QFETCH(bool, json);
    ScanSetup setup;
    const QString first = setup.location + u"/a/worm.exe"_s;
    const QString second = setup.location + u"/b/worm.exe"_s;
    const QString clean = setup.location + u"/a/notes.txt"_s;
    writeFile(first, "first worm");
    writeFile(second, "second worm");
    writeFile(clean, "clean");

    const QStringList options =
        json ? QStringList{u"--quarantine"_s, u"--json"_s} : QStringList{u"--quarantine"_s};
    const ToolRun run = runTool(setup.arguments(options));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!QFileInfo::exists(first) && !QFileInfo::exists(second));
    QCOMPARE(bytesOf(clean), QByteArray("clean"));

    QMap<QString, QString> idOfPath;
    for (const QString &line : run.out) {
        if (json) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.value(u"type").toString() != u"quarantined"_s)
                continue;
            const QString id = object.value(u"id").toString();
            QCOMPARE(object.value(u"kept_as").toString(),
                     setup.program.path() + u"/quarantine/"_s + id + u".kept"_s);
            idOfPath.insert(object.value(u"path").toString(), id);
        } else if (line.startsWith(u"quarantined\t"_s)) {
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 3);
            idOfPath.insert(fields.at(2), fields.at(1));
        }
    }
    QCOMPARE(idOfPath.keys(), (QStringList{first, second}));

    QuarantineStore store(setup.program.path() + u"/quarantine"_s);
    QVERIFY(store.open());
    QCOMPARE(store.items().size(), 2);
    QuarantineRecord record;
    QVERIFY(store.find(idOfPath.value(second), &record));
    QCOMPARE(record.detection, u"by name: worm.exe"_s);
    QVERIFY(store.restore(idOfPath.value(second)).restored());
    QVERIFY(store.restore(idOfPath.value(first)).restored());
    QCOMPARE(bytesOf(first), QByteArray("first worm"));
    QCOMPARE(bytesOf(second), QByteArray("second worm"));
}

// A quarantine that cannot be opened takes nothing: the files stay where they
// are, and each is named as not moved, on standard output and error.
void TestScanQuarantine::leavesFilesWhenTheQuarantineCannotBeUsed()
{
    ScanSetup setup;
    const QString worm = setup.location + u"/worm.exe"_s;
    writeFile(worm, "worm");
    writeFile(setup.program.path() + u"/quarantine"_s, "a file where the folder would be");

    const ToolRun run = runTool(setup.arguments({u"--quarantine"_s}));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(bytesOf(worm), QByteArray("worm"));
    QVERIFY2(run.out.filter(u"not quarantined\t"_s).size() == 1, qPrintable(run.out.join(u'\n')));
    QVERIFY(run.out.filter(u"not quarantined\t"_s).first().endsWith(u'\t' + worm));
    QVERIFY2(!run.err.filter(u"was not moved to the quarantine"_s).isEmpty(),
             qPrintable(run.err.join(u'\n')));
}

// clamscan --move with the same hash list takes the very files from the same
// tree that brindle-scan --quarantine takes; what stays is the same.
void TestScanQuarantine::movesWhatClamscanMoves()
{
    ScanSetup setup;
    writeHashList(SignatureFolder::pathIn(setup.program.path()), u"test.hsb"_s,
                  hsbLine(eicarTestFile(), "Test-File"));
    const QString ours = setup.location;
    const QString theirs = setup.program.makeFolder(u"clam-tree"_s);
    const QString moved = setup.program.makeFolder(u"clam-moved"_s);
    layTree(ours);
    layTree(theirs);
    const QSet<QString> before = filesUnder(ours);

    const ToolRun run = runTool(setup.arguments({u"--quarantine"_s}));
    QCOMPARE(run.exitCode, 1);
    QProcess clam;
    clam.start(u"clamscan"_s,
               QStringList{u"--no-summary"_s, u"-r"_s, u"-d"_s,
                           SignatureFolder::pathIn(setup.program.path()) + u"/test.hsb"_s,
                           u"--move="_s + moved, theirs});
    if (!clam.waitForFinished(deadlineMs(60000)) || clam.exitStatus() != QProcess::NormalExit)
        BRINDLE_SKIP_UNLESS_CI("clamscan did not run");
    QCOMPARE(clam.exitCode(), 1);

    QCOMPARE(filesUnder(ours), filesUnder(theirs));
    const QSet<QString> taken = before - filesUnder(ours);
    QCOMPARE(taken, (QSet<QString>{u"Pictures/holiday.jpg"_s, u"Downloads/tool.exe"_s}));
    QCOMPARE(run.out.filter(u"quarantined\t"_s).size(), 2);
}

QTEST_GUILESS_MAIN(TestScanQuarantine)
#include "tst_scan_quarantine.moc"
