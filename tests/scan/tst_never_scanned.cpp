/*
 * Plants files of known names inside and outside excluded folders and checks that only those
 * outside are reported. The first tests drive the scan engine through scanOnce(), once for each
 * kind of scan, with exclusions coming from the settings or from the quarantine's place in the
 * program folder. The later ones run the command line tool through runTool() and judge its exit
 * code, output and error text. Each test leaves something to be found or checks for a failure
 * message, so a scan that did nothing would not pass unnoticed.
 */
#include "core/settings_schema.h"
#include "quarantine/quarantine_store.h"
#include "scan_tool_run.h"
#include "support/event_deadline.h"
#include "support/private_mounts.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"pelltower9"_s;

// The engine tests name their files after these two rows. A file is looked for only once its name
// is also given to setDefinitionList().
QList<DefinitionRow> definitions()
{
    return {{u"VIRUS.EXE"_s, u"Virus One"_s, u"Trojan"_s, u"High"_s, u"Bad program"_s},
            {u"spy.dll"_s, u"Spy"_s, u"Spyware"_s, u"Medium"_s, u"Watches you"_s}};
}

// Runs one scan of `kind` over `location` to its end: what its walk found.
QStringList scanOnce(ScanFixture &fixture, DiskJob kind, const QString &location)
{
    // The spy is set up before the scan starts, so that an end signalled during the start is
    // counted too; the wait below is then not needed.
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    QStringList found;
    QObject::connect(fixture.engine.get(), &ScanEngine::fileFound, fixture.engine.get(),
                     [&found](const Detection &detection) {
                         found.append(QFile::decodeName(detection.found.rawPath));
                     });
    bool started = false;
    switch (kind) {
    // Both kinds start through the same call and differ only in the `kind` passed along.
    case DiskJob::ManualScan:
    case DiskJob::ScheduledScan:
        started = fixture.engine->startManualScan({location}, kind);
        break;
    case DiskJob::FileScheduleScan:
        started = fixture.engine->startFileScheduleScan(location);
        break;
    case DiskJob::AgentPass:
        started = fixture.engine->startAgentPass(location);
        break;
    // No scan of the engine's belongs to this kind: `started` stays false and the caller gets the
    // failure text.
    case DiskJob::RemovalSearch:
        break;
    }
    // The failure comes back as a list of one sentence, which equals no list of paths, so the
    // caller's comparison fails and shows it.
    if (!started || !(finished.count() == 1 || finished.wait(deadlineMs())))
        return {u"the scan did not run to its end"_s};
    // The lambda refers to the local `found`. A test that scans again with the same fixture would
    // otherwise have it append to a list that is gone.
    QObject::disconnect(fixture.engine.get(), &ScanEngine::fileFound, fixture.engine.get(),
                        nullptr);
    // Sorted, so that the expected lists need not depend on the order in which the walk meets the
    // folders.
    found.sort();
    return found;
}

} // namespace

// The folders never scanned (NeverScanned.txt, the quarantine, brindle-scan's
// --exclude and --exclude-from) in every kind of scan.
class TestNeverScanned : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void listedFoldersAreNeverScanned_data();
    void listedFoldersAreNeverScanned();
    void theQuarantineIsNeverScanned_data();
    void theQuarantineIsNeverScanned();
    void theAgentForgetsWhatIsExcludedLater();
    void commandLineExcludes_data();
    void commandLineExcludes();
    void commandLineListThatCannotBeRead();
    void commandLineExcludesABindMountedCopy();

private:
    // What PrivateMounts::enter() answered; the bind mount test hands it to the macro that checks
    // whether it can run.
    QString m_whyNoNamespace;
};

// Qt Test calls this once, before the first test function, so it comes before any engine or tool
// run of this class.
void TestNeverScanned::initTestCase()
{
    m_whyNoNamespace = PrivateMounts::enter();
}

// One row for each kind of scan that scanOnce() can start; the quarantine test uses the same rows.
void TestNeverScanned::listedFoldersAreNeverScanned_data()
{
    QTest::addColumn<DiskJob>("kind");
    QTest::newRow("Start Scan") << DiskJob::ManualScan;
    QTest::newRow("scan schedule") << DiskJob::ScheduledScan;
    QTest::newRow("location countdown") << DiskJob::FileScheduleScan;
    QTest::newRow("Active Agent") << DiskJob::AgentPass;
}

void TestNeverScanned::listedFoldersAreNeverScanned()
{
    QFETCH(DiskJob, kind);
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), definitions(), {}, kPassword);
    fixture.engine->setDefinitionList({u"VIRUS.EXE"_s, u"spy.dll"_s});
    // All four files have known names and only keep/spy.dll may be found: vm/deep shows that an
    // exclusion reaches subfolders, and mail/box that excluding a link excludes the folder it
    // leads to.
    const QString location = fixture.makeLocation(
        u"c"_s, {"keep/spy.dll", "vm/VIRUS.EXE", "vm/deep/spy.dll", "mail/box/VIRUS.EXE"});
    TreeBuilder(location).symlink("to-mail", "mail");
    // One by its path, one through a link to it.
    QVERIFY(fixture.settings.write(settings_schema::neverScannedFolders,
                                   QStringList{location + u"/vm"_s, location + u"/to-mail"_s}));
    QCOMPARE(scanOnce(fixture, kind, location), QStringList{location + u"/keep/spy.dll"_s});
}

void TestNeverScanned::theQuarantineIsNeverScanned_data()
{
    listedFoldersAreNeverScanned_data();
}

// The quarantine's kept files carry the names they had (in their records);
// a file of a known name there is still never found.
void TestNeverScanned::theQuarantineIsNeverScanned()
{
    QFETCH(DiskJob, kind);
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), definitions(), {}, kPassword);
    fixture.engine->setDefinitionList({u"VIRUS.EXE"_s, u"spy.dll"_s});
    // The program folder itself is scanned here, so the walk comes upon the quarantine inside it.
    // No exclusion is written to the settings.
    const TreeBuilder program(fixture.folder.path());
    program.file(QFile::encodeName(QuarantineStore::folderName()) + "/VIRUS.EXE");
    // The one file that must be found, as proof that the scan went through the folder.
    program.file("outside/spy.dll");
    QCOMPARE(scanOnce(fixture, kind, fixture.folder.path()),
             QStringList{fixture.folder.path() + u"/outside/spy.dll"_s});
}

// A folder put on the list between two agent passes: the second finds
// nothing in it, though the agent's memory had read it; taken off, it is
// found again.
void TestNeverScanned::theAgentForgetsWhatIsExcludedLater()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), definitions(), {}, kPassword);
    fixture.engine->setDefinitionList({u"VIRUS.EXE"_s, u"spy.dll"_s});
    const QString location = fixture.makeLocation(u"c"_s, {"keep/spy.dll", "vm/VIRUS.EXE"});
    // In sorted order, as scanOnce() returns them, so both.first() is the file outside vm.
    const QStringList both{location + u"/keep/spy.dll"_s, location + u"/vm/VIRUS.EXE"_s};
    QCOMPARE(scanOnce(fixture, DiskJob::AgentPass, location), both);
    QVERIFY(fixture.engine->detectionList().contains(u"VIRUS.EXE"_s));

    QVERIFY(fixture.settings.write(settings_schema::neverScannedFolders,
                                   QStringList{location + u"/vm"_s}));
    QCOMPARE(scanOnce(fixture, DiskJob::AgentPass, location), QStringList{both.first()});
    // The name has to leave the engine's detection list as well, not just go unreported by the
    // walk.
    QVERIFY(!fixture.engine->detectionList().contains(u"VIRUS.EXE"_s));

    // An empty list lifts the exclusion. The file in vm was not touched in the meantime, yet the
    // next pass must report it again.
    QVERIFY(fixture.settings.write(settings_schema::neverScannedFolders, QStringList{}));
    QCOMPARE(scanOnce(fixture, DiskJob::AgentPass, location), both);
}

// The temporary location is not known when the rows are made, so "@" stands for it and the option
// "list" for the path of list.txt; the test puts in the real paths. The exit code is 1 when
// something is found and 0 when nothing is.
void TestNeverScanned::commandLineExcludes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("listFile");     // written to the program folder as list.txt
    QTest::addColumn<QByteArray>("neverScanned"); // NeverScanned.txt
    QTest::addColumn<QStringList>("found");       // below the location
    QTest::addColumn<int>("exitCode");
    const QStringList all{u"/keep/worm.exe"_s, u"/mail/worm.exe"_s, u"/vm/worm.exe"_s};
    QTest::newRow("nothing excluded") << QStringList{} << QByteArray() << QByteArray() << all << 1;
    QTest::newRow("--exclude twice")
        << QStringList{u"--exclude"_s, u"@/vm"_s, u"--exclude"_s, u"@/mail"_s} << QByteArray()
        << QByteArray() << QStringList{u"/keep/worm.exe"_s} << 1;
    QTest::newRow("--exclude through a link")
        << QStringList{u"--exclude"_s, u"@/to-vm"_s} << QByteArray() << QByteArray()
        << QStringList{u"/keep/worm.exe"_s, u"/mail/worm.exe"_s} << 1;
    QTest::newRow("--exclude-from, CR LF and empty lines")
        << QStringList{u"--exclude-from"_s, u"list"_s} << QByteArray("@/vm\r\n\r\n@/mail\r\n")
        << QByteArray() << QStringList{u"/keep/worm.exe"_s} << 1;
    QTest::newRow("the program folder's list")
        << QStringList{} << QByteArray() << QByteArray("@/mail\r\n")
        << QStringList{u"/keep/worm.exe"_s, u"/vm/worm.exe"_s} << 1;
    // "@" alone becomes the location itself, so the scan's own starting folder is excluded and the
    // run ends with 0.
    QTest::newRow("everything") << QStringList{u"--exclude"_s, u"@"_s} << QByteArray()
                                << QByteArray() << QStringList{} << 0;
    // An excluded folder that does not exist is no error: everything is still found, and the tool
    // says on its error output that nothing was excluded.
    QTest::newRow("a folder that is not there")
        << QStringList{u"--exclude"_s, u"@/none"_s} << QByteArray() << QByteArray() << all << 1;
}

void TestNeverScanned::commandLineExcludes()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, listFile);
    QFETCH(QByteArray, neverScanned);
    QFETCH(QStringList, found);
    QFETCH(int, exitCode);
    ScanSetup setup;
    const TreeBuilder tree(setup.location);
    for (const char *file : {"keep/worm.exe", "vm/worm.exe", "mail/worm.exe"})
        tree.file(file);
    tree.symlink("to-vm", "vm");
    const QByteArray at = QFile::encodeName(setup.location);
    // With the location /tmp/x, "@/vm" becomes /tmp/x/vm and "@" becomes /tmp/x; options such as
    // "--exclude" stay as they are.
    for (QString &option : options) {
        if (option.startsWith(u'@'))
            option = setup.location + option.mid(1);
        else if (option == u"list"_s)
            option = setup.program.path() + u"/list.txt"_s;
    }
    // A null array means that the row has no such file, and none is written. Otherwise each "@" in
    // the text becomes the location, so the lists hold absolute paths.
    if (!listFile.isNull())
        setup.program.write(u"list.txt"_s, QByteArray(listFile).replace('@', at));
    if (!neverScanned.isNull())
        setup.program.write(u"NeverScanned.txt"_s, QByteArray(neverScanned).replace('@', at));

    const ToolRun run = runTool(setup.arguments(options + QStringList{u"--json"_s}));
    QCOMPARE(run.exitCode, exitCode);
    QStringList paths;
    // With --json each output line is read as an object of its own. Those without a path are
    // passed over, and the location is cut off the others, leaving "/keep/worm.exe" as in the
    // rows.
    for (const QString &line : run.out) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.contains(u"path"_s))
            paths.append(object.value(u"path"_s).toString().mid(setup.location.size()));
    }
    paths.sort();
    QCOMPARE(paths, found);
    // Checked in both directions: the message must appear in the row with the missing folder and
    // in no other.
    const bool missing = options.contains(setup.location + u"/none"_s);
    QCOMPARE(run.err.join(u'\n').contains(u"not a folder, nothing excluded: "_s + setup.location +
                                          u"/none"_s),
             missing);
}

// A list that cannot be read stops the run: it would scan what it names.
void TestNeverScanned::commandLineListThatCannotBeRead()
{
    ScanSetup setup;
    TreeBuilder(setup.location).file("worm.exe");
    const ToolRun run =
        runTool(setup.arguments({u"--exclude-from"_s, setup.program.path() + u"/no-such-list"_s}));
    // The location holds a worm.exe, so a scan that went ahead would have ended with 1 and printed
    // it; 2 and an empty output show that none did.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QStringList());
    QVERIFY2(run.err.join(u'\n').contains(u"cannot read the list of folders to exclude"_s),
             qPrintable(run.err.join(u'\n')));
}

// The excluded folder's parent shown again through a bind mount: scanning
// the copy passes the folder by all the same.
void TestNeverScanned::commandLineExcludesABindMountedCopy()
{
    BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNoNamespace);
    ScanSetup setup;
    const TreeBuilder tree(setup.location);
    tree.file("keep/worm.exe");
    tree.file("vm/worm.exe");
    const QString copy = setup.program.makeFolder(u"copy"_s);
    const QByteArray rawCopy = QFile::encodeName(copy);
    // From here the folder vm can be reached by two paths, and the one below `copy` does not begin
    // with the excluded path. Comparing path texts alone would not recognise it.
    const QString failed = PrivateMounts::bindMount(QFile::encodeName(setup.location), rawCopy);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The arguments are put together here because the folder to scan is the copy, not the setup's
    // location.
    const ToolRun run = runTool({u"--program-folder"_s, setup.program.path(), u"--with-path"_s,
                                 u"--exclude"_s, setup.location + u"/vm"_s, copy});
    // Unmounted before the checks, since a failed check leaves the function at once and the mount
    // would still be there when the temporary folders are removed.
    PrivateMounts::unmount(rawCopy);
    QCOMPARE(run.exitCode, 1);
    // A single line, for the file in keep, reported under the copy's path: the rest of the copy
    // was scanned.
    QCOMPARE(run.out.size(), 1);
    QVERIFY2(run.out.first().endsWith(copy + u"/keep/worm.exe"_s), qPrintable(run.out.first()));
}

QTEST_GUILESS_MAIN(TestNeverScanned)
#include "tst_never_scanned.moc"
