/*
 * Runs a ScanEngine over small folder trees and checks what it reports, says, plays and writes. A
 * test builds a ScanFixture, usually writes the definition databases and gives the engine the
 * matching names, lays out files, then starts a manual scan or an agent pass and waits for the
 * finished signal. Results are then read back from the fixture: report rows, status lines, sounds
 * and files in the program folder. Where timing or read errors matter, the fixture is given a
 * walker that can hold a walk, record it or claim unreadable folders.
 */
#include "scan/scan_texts.h"
#include "support/event_deadline.h"
#include "support/private_mounts.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"
#include "support/watched_walker.h"

#include <QSignalSpy>
#include <QtTest>

#include <errno.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"pelltower9"_s;
// The tail of a status line. It starts with a blank because the tests put the count directly in
// front, as in u"0"_s + kIgnoredLine.
const QString kIgnoredLine =
    u" Detected File(s) found is on your ignore list and has been removed from your search results."_s;

// The rows differ in what they exercise. VIRUS.EXE and spy.dll are matched against files in other
// letter case, NeroCheck.exe is listed yet must not be reported, notes.txt is planted in the temp
// folder, and nodetail.jpg has empty details so that the fallback severity shows.
QList<DefinitionRow> standardDefinitions()
{
    return {{u"VIRUS.EXE"_s, u"Virus One"_s, u"Trojan"_s, u"High"_s, u"Bad program"_s},
            {u"spy.dll"_s, u"Spy"_s, u"Spyware"_s, u"Medium"_s, u"Watches you"_s},
            {u"NeroCheck.exe"_s, u"Nero"_s, u"Tool"_s, u"Low"_s, u"Harmless"_s},
            {u"notes.txt"_s, u"Notes"_s, u"Text"_s, u"Low"_s, u"In the temp folder"_s},
            {u"nodetail.jpg"_s, QString(), QString(), QString(), QString()}};
}

// Starts a manual scan and waits for its end. The result is false when the engine refuses to start
// or when finished does not come within the deadline, so callers wrap it in QVERIFY. It can't be
// used where a walk is held, since it would wait for an end that needs a release first.
bool runToEnd(ScanEngine &engine, const QStringList &scanList)
{
    // The spy is connected before the start, or a finished signal sent during startManualScan
    // would be missed.
    QSignalSpy finished(&engine, &ScanEngine::finished);
    if (!engine.startManualScan(scanList))
        return false;
    // QSignalSpy::wait() sees only signals that arrive while it waits. If finished came during the
    // start, waiting would run into the deadline, so the count is looked at first.
    return finished.count() == 1 || finished.wait(brindle::test::deadlineMs());
}

// Taken from the same rows that go into the databases, so the names the engine looks for and the
// details it shows for them stay in step.
QStringList definitionNames()
{
    QStringList names;
    for (const DefinitionRow &row : standardDefinitions())
        names.append(row.name);
    return names;
}

// The real walker, except that the folders named could not be read: the
// visitor is told so, and the walk goes on without them.
class UnreadableFoldersWalker final : public DirectoryWalker {
public:
    // Tells the visitor about the matching folders first, then hands over to the real walker. The
    // folders need not exist on disk: a test can name "/locked" without making it, and files that
    // do exist are still found.
    void walk(const QByteArray &startFolder, WalkVisitor &visitor,
              const WalkOptions &options = {}) override
    {
        for (const QByteArray &folder : std::as_const(unreadable)) {
            // The added '/' keeps a sibling with the same beginning out: a walk of "/t/c" reports
            // "/t/c/locked" but not "/t/cd/locked". A scan of several locations therefore hears of
            // each folder only in the walk it belongs to.
            if (folder.startsWith(QByteArray(startFolder + '/')))
                visitor.folderUnreadable(QByteArray(folder + '/'), EACCES);
        }
        m_real.walk(startFolder, visitor, options);
    }
    // Full paths without a trailing slash, since walk() adds it. The list is read at the start of
    // each walk and has no lock, so change it only between scans.
    QList<QByteArray> unreadable;

private:
    PosixDirectoryWalker m_real;
};

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order declared; a slot
// ending in _data supplies rows to its namesake and is no test itself. Each test builds its own
// fixture, so none depends on what another left behind.
class ScanEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A mount or unmount anywhere in the namespace (another test's FUSE
    // server or loop disk) rightly makes a walk's memory distrust its
    // watches and read everything again; in a mount namespace of its own
    // only this test moves it. Without the right to make one, it runs in the
    // machine's.
    void initTestCase() { brindle::test::PrivateMounts::enter(); }
    void twoLocationsGiveOneReport();
    void neverReportedName();
    void filesAreToldAsFound();
    void unreadableFoldersAreToldOncePerScan();
    void theAgentTellsUnreadableFoldersWhenTheyChange();
    void locationsOnlyListNoTempFolderAndStampNoTime();
    void ignoreListRemovesAndCounts_data();
    void ignoreListRemovesAndCounts();
    void autoscanOnRefusesEveryLocation();
    void emptyScanListStillGivesResults();
    void stopDuringFirstOfThreeLocations();
    void secondStartWhileRunningDoesNothing();
    void secondScanStartsAfresh();
    void anUnchangedAgentPassReadsNothingAgain();
};

void ScanEngineTest::twoLocationsGiveOneReport()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    const QString first =
        fixture.makeLocation(u"c"_s, {"deep/er/virus.exe", "clean.exe", "b/Virus.Exe"});
    const QString second = fixture.makeLocation(u"d"_s, {"x/SPY.DLL", "nodetail.jpg"});

    QSignalSpy started(fixture.engine.get(), &ScanEngine::started);
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    QSignalSpy locations(fixture.engine.get(), &ScanEngine::locationStarted);
    QSignalSpy searches(fixture.engine.get(), &ScanEngine::searchStarted);
    QSignalSpy running(fixture.engine.get(), &ScanEngine::scanRunningChanged);
    QVERIFY(runToEnd(*fixture.engine, {first, second}));

    // Four of the five files match, but deep/er/virus.exe and b/Virus.Exe share a name when case
    // is ignored and make one row. That leaves virus.exe, SPY.DLL and nodetail.jpg.
    QCOMPARE(fixture.reportNames().size(), 3);
    // Either spelling may be the one found first, depending on the order in which the walk meets
    // the two folders, so case is ignored here. The other two names occur once and are compared as
    // spelled on disk.
    QCOMPARE(fixture.reportNames().first().compare(u"virus.exe"_s, Qt::CaseInsensitive), 0);
    QCOMPARE(fixture.reportNames().mid(1), (QStringList{u"SPY.DLL"_s, u"nodetail.jpg"_s}));
    const ProblemDetail spy = fixture.reportRow(1);
    QCOMPARE(spy.problemName, u"Spy"_s);
    QCOMPARE(spy.description, u"Watches you"_s);
    // The row for nodetail.jpg has an empty severity in the databases, and the report fills in
    // "Unknown".
    QCOMPARE(fixture.reportRow(2).severity, u"Unknown"_s);
    // Each row knows the file it stands for: the first one found of its name.
    QCOMPARE(fixture.report.row(1).found.rawPath, QFile::encodeName(second) + "/x/SPY.DLL");
    QVERIFY(std::holds_alternative<NameMatch>(fixture.report.row(1).evidence));

    // The ignore line is written even though this test makes no ignore file; its count is then 0.
    QCOMPARE(fixture.statusLines(),
             (QStringList{u"Scanning in progress...Please Wait.."_s, u"0"_s + kIgnoredLine,
                          u"Scanning Complete, Results are below"_s,
                          u"Number of Detected Files Found: 3"_s}));
    // The second sound goes with something having been found: neverReportedName ends with no
    // detection and expects the first sound alone.
    QCOMPARE(fixture.soundOutput.played, (QStringList{u"BeginningScan.WAV"_s, u"Attnetion.WAV"_s}));
    QCOMPARE(fixture.folder.read(u"timestamp.txt"_s), QByteArray("09:30:00\r\n"));
    QCOMPARE(fixture.engine->lastScanTime(), u"09:30:00"_s);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    // The scan as a whole starts and finishes once, while locationStarted and searchStarted come
    // once for each of the two locations.
    QCOMPARE(locations.count(), 2);
    QCOMPARE(locations.at(1).at(1).toString(), second);
    QCOMPARE(searches.count(), 2);
    QCOMPARE(searches.at(0).at(0).toString(), u"09:30:00"_s);
    QCOMPARE(searches.at(0).at(1).toString(), u".exe"_s);
    QCOMPARE(running.last().first().value<ScanRunning>(), ScanRunning::Off);
    const auto result = finished.first().first().value<ScanResult>();
    QCOMPARE(result.detectedCount, 3);
    QCOMPARE(scan_texts::detectedCountLine(result.detectedCount),
             u"Number of Detected Files Found: 3"_s);
    QVERIFY(!result.interrupted);
    QVERIFY(!fixture.engine->isRunning());
}

// Both files match a listed name in some letter case, yet neither may give a row, add to the count
// or cause the second sound.
void ScanEngineTest::neverReportedName()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    const QString location = fixture.makeLocation(u"c"_s, {"NeroCheck.exe", "a/nerocheck.EXE"});
    QVERIFY(runToEnd(*fixture.engine, {location}));
    QVERIFY(fixture.reportNames().isEmpty());
    QCOMPARE(fixture.statusLines().last(), u"Number of Detected Files Found: 0"_s);
    QCOMPARE(fixture.soundOutput.played, QStringList{u"BeginningScan.WAV"_s});
}

// Every file found is told as the walk finds it, the ignored and the
// never-reported names left out, while the report keeps one row per name.
void ScanEngineTest::filesAreToldAsFound()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    fixture.folder.write(u"AntiIgnore.txt"_s, "SPY.DLL\r\n");
    // Of these five files, b/spy.dll is on the ignore list, NeroCheck.exe is never reported and
    // fine.exe is not listed. That leaves the two spellings of virus.exe, which must give two
    // signals but one report row.
    const QString location = fixture.makeLocation(
        u"c"_s, {"virus.exe", "a/VIRUS.EXE", "b/spy.dll", "NeroCheck.exe", "fine.exe"});
    QSignalSpy told(fixture.engine.get(), &ScanEngine::fileFound);
    QVERIFY(runToEnd(*fixture.engine, {location}));
    QStringList paths;
    for (const QList<QVariant> &signal : std::as_const(told)) {
        const auto detection = signal.first().value<Detection>();
        QCOMPARE(detection.problem.problemName, u"Virus One"_s);
        paths.append(QFile::decodeName(detection.found.rawPath));
    }
    // The order of the signals follows the walk and is not part of what is checked, so the paths
    // are sorted before they are compared.
    paths.sort();
    QCOMPARE(paths, (QStringList{location + u"/a/VIRUS.EXE"_s, location + u"/virus.exe"_s}));
    QCOMPARE(fixture.reportNames().size(), 1);
}

void ScanEngineTest::unreadableFoldersAreToldOncePerScan()
{
    UnreadableFoldersWalker walker;
    // The fixture gets only the walker's address. Declaring the walker first means it is destroyed
    // last and is still there for as long as the fixture is.
    ScanFixture fixture(&walker);
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    const QString first = fixture.makeLocation(u"c"_s, {"virus.exe"});
    const QString second = fixture.makeLocation(u"d"_s, {"fine.exe"});
    // One folder lies under the first location and two under the second. The scan must add them up
    // to 3 and say so in a single line, naming the first one it was told of, instead of one line
    // per location.
    walker.unreadable = {QFile::encodeName(first + u"/locked"_s),
                         QFile::encodeName(second + u"/x"_s), QFile::encodeName(second + u"/y"_s)};
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    QVERIFY(runToEnd(*fixture.engine, {first, second}));
    const auto result = finished.first().first().value<ScanResult>();
    QCOMPARE(result.unreadableFolders, 3);
    const QString line = u"3 folders could not be read, for example "_s + first + u"/locked"_s;
    QCOMPARE(fixture.statusLines().count(line), 1);
    // The line comes after the results, as the last thing said.
    QCOMPARE(fixture.statusLines().last(), line);
    QCOMPARE(fixture.reportNames(), QStringList{u"virus.exe"_s});
}

// A pass every second over the same folders: the count is told again only
// when it changes, not at every pass.
void ScanEngineTest::theAgentTellsUnreadableFoldersWhenTheyChange()
{
    UnreadableFoldersWalker walker;
    ScanFixture fixture(&walker);
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    const QString location = fixture.makeLocation(u"c"_s, {"fine.exe"});
    walker.unreadable = {QFile::encodeName(location + u"/locked"_s)};
    // One agent pass from start to finish. As in runToEnd, the spy is made before the start; it is
    // new for each pass, so a count of 1 always means this pass.
    const auto pass = [&] {
        QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
        return fixture.engine->startAgentPass(location) &&
               (finished.count() == 1 || finished.wait(deadlineMs()));
    };
    const QString one = u"1 folder could not be read: "_s + location + u"/locked"_s;
    QVERIFY(pass());
    QVERIFY(pass());
    // Two passes met the same unreadable folder, but the line appears once.
    QCOMPARE(fixture.statusLines().count(one), 1);
    // One more folder takes the count from 1 to 2, which has to bring a new line with the plural
    // wording.
    walker.unreadable.append(QFile::encodeName(location + u"/more"_s));
    QVERIFY(pass());
    QCOMPARE(fixture.statusLines().count(u"2 folders could not be read, for example "_s + location +
                                         u"/locked"_s),
             1);
}

// A scan of its locations alone: no temp folder's files, no time stamped.
void ScanEngineTest::locationsOnlyListNoTempFolderAndStampNoTime()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    TreeBuilder(fixture.tempFolder).file("notes.txt");
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    fixture.engine->setScope(ScanScope::LocationsOnly);
    QVERIFY(runToEnd(*fixture.engine, {location}));
    QCOMPARE(fixture.reportNames(), QStringList{u"virus.exe"_s});
    QVERIFY(!fixture.folder.exists(u"timestamp.txt"_s));
    // With this scope the process table is left alone too.
    QCOMPARE(fixture.processes.reads, 0);

    // The same engine goes on with the wider scope. The notes.txt planted above now shows up,
    // after the location's own file, which proves that the first scan left it out by choice and
    // not because it was missing.
    fixture.engine->setScope(ScanScope::WholeProcedure);
    QVERIFY(runToEnd(*fixture.engine, {location}));
    QCOMPARE(fixture.reportNames(), (QStringList{u"virus.exe"_s, u"notes.txt"_s}));
    QVERIFY(fixture.folder.exists(u"timestamp.txt"_s));
}

void ScanEngineTest::ignoreListRemovesAndCounts_data()
{
    QTest::addColumn<QByteArray>("ignoreFile");
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("other case") << QByteArray("virus.EXE\r\n") << (u"1"_s + kIgnoredLine)
                                << QStringList{u"spy.dll"_s};
    // Blanks in an ignore entry count as part of the name: " virus.exe" differs from "virus.exe",
    // so nothing is removed and the count stays 0.
    QTest::newRow("leading blank is no match")
        << QByteArray(" virus.exe\r\n") << (u"0"_s + kIgnoredLine)
        << QStringList{u"virus.exe"_s, u"spy.dll"_s};
    QTest::newRow("both") << QByteArray("spy.dll\r\nVIRUS.EXE\r\n") << (u"2"_s + kIgnoredLine)
                          << QStringList{};
    QTest::newRow("empty file") << QByteArray() << (u"0"_s + kIgnoredLine)
                                << QStringList{u"virus.exe"_s, u"spy.dll"_s};
}

void ScanEngineTest::ignoreListRemovesAndCounts()
{
    QFETCH(QByteArray, ignoreFile);
    QFETCH(QString, countLine);
    QFETCH(QStringList, reported);
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    fixture.folder.write(u"AntiIgnore.txt"_s, ignoreFile);
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe", "sub/spy.dll"});
    QVERIFY(runToEnd(*fixture.engine, {location}));
    QCOMPARE(fixture.reportNames(), reported);
    // The ignore line is the second status line, directly after the one saying that scanning is in
    // progress.
    QCOMPARE(fixture.statusLines().at(1), countLine);
}

// With autoscan engaged the scan still starts and finishes, so runToEnd succeeds, but each
// location is refused with a message. Nothing is found, the closing lines are the usual ones and
// no time is stamped.
void ScanEngineTest::autoscanOnRefusesEveryLocation()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    fixture.engine->setAutoscanEngaged(true);
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    // The same location is given twice to show that the refusal comes per list entry: two entries,
    // two messages.
    QVERIFY(runToEnd(*fixture.engine, {location, location}));
    QCOMPARE(fixture.attention.shown, QStringList(2, scan_texts::autoscanRefusal()));
    QCOMPARE(
        fixture.attention.shown.first(),
        u"Autoscan  is already engaged, you must turn off autoscan before running a single scan."_s);
    QVERIFY(fixture.reportNames().isEmpty());
    QCOMPARE(fixture.statusLines(),
             (QStringList{u"Scanning in progress...Please Wait.."_s, u"0"_s + kIgnoredLine,
                          u"Scanning Complete, Results are below"_s,
                          u"Number of Detected Files Found: 0"_s}));
    QVERIFY(!fixture.folder.exists(u"timestamp.txt"_s));
}

// No databases are written and no names are set, so this also covers an engine without
// definitions.
void ScanEngineTest::emptyScanListStillGivesResults()
{
    ScanFixture fixture;
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    QVERIFY(runToEnd(*fixture.engine, {}));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(fixture.statusLines().last(), u"Number of Detected Files Found: 0"_s);
}

void ScanEngineTest::stopDuringFirstOfThreeLocations()
{
    WatchedWalker walker;
    // The hold is set up before the scan starts, so that the first location's walk stops at its
    // first entry and the stop surely falls inside it.
    walker.holdNextWalk(WatchedWalker::HoldPoint::FirstEntry);
    ScanFixture fixture(&walker);
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    TreeBuilder(fixture.tempFolder).file("notes.txt");
    // The listed files lie in subfolders. At the hold point the walk has not gone down to them, so
    // a walk that really ends on stop can't report them.
    const QString first = fixture.makeLocation(u"one"_s, {"sub/virus.exe", "sub/more/spy.dll"});
    const QString second = fixture.makeLocation(u"two"_s, {"virus.exe"});
    const QString third = fixture.makeLocation(u"three"_s, {"spy.dll"});
    QSignalSpy locations(fixture.engine.get(), &ScanEngine::locationStarted);
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);

    QVERIFY(fixture.engine->startManualScan({first, second, third}));
    QVERIFY(walker.waitUntilHeld());
    fixture.engine->stop();
    // The state turns to Off as soon as stop() is called, while the walk is still held; finished
    // comes only after the release.
    QCOMPARE(fixture.engine->scanRunning(), ScanRunning::Off);
    walker.release();
    // Don't run the event loop between the release and this wait: a finished signal that was
    // delivered there would not be seen by wait().
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(finished.first().first().value<ScanResult>().interrupted);

    // The walk ended before the subfolder, no other location started, and
    // the temp folder was still listed.
    QCOMPARE(locations.count(), 1);
    QCOMPARE(fixture.reportNames(), QStringList{u"notes.txt"_s});
    QCOMPARE(
        fixture.statusLines(),
        (QStringList{u"Scanning in progress...Please Wait.."_s, u"Scanning Sequence Interupted."_s,
                     u"0"_s + kIgnoredLine, u"Scanning Complete, Results are below"_s,
                     u"Number of Detected Files Found: 1"_s}));
    QCOMPARE(fixture.engine->scanRunning(), ScanRunning::Off);
}

void ScanEngineTest::secondStartWhileRunningDoesNothing()
{
    WatchedWalker walker;
    walker.holdNextWalk(WatchedWalker::HoldPoint::FirstEntry);
    ScanFixture fixture(&walker);
    const QString location = fixture.makeLocation(u"one"_s, {"a.exe"});
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    QVERIFY(fixture.engine->startManualScan({location}));
    QVERIFY(walker.waitUntilHeld());
    QVERIFY(fixture.engine->isRunning());
    // The second start must return false and leave the running scan undisturbed, which the single
    // finished signal below confirms.
    QVERIFY(!fixture.engine->startManualScan({location}));
    walker.release();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(finished.count(), 1);
    // Once the first scan has ended the engine takes a new one. The hold covered one walk only, so
    // this scan needs no release.
    QVERIFY(fixture.engine->startManualScan({location}));
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
}

void ScanEngineTest::secondScanStartsAfresh()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    QVERIFY(runToEnd(*fixture.engine, {location}));
    // The fixture's clock starts at 09:30:00, so 75 seconds more gives the 09:31:15 expected in
    // the file. The second scan has to overwrite the stamp, not add to it.
    fixture.clock.advanceSeconds(75);
    QVERIFY(runToEnd(*fixture.engine, {location}));
    QCOMPARE(fixture.reportNames(), QStringList{u"virus.exe"_s});
    QCOMPARE(fixture.folder.read(u"timestamp.txt"_s), QByteArray("09:31:15\r\n"));
}

// The agent's pass over a location and the temp folder, through the
// platform's interfaces: the process table is read once a pass, every
// listing at most once; once the watches are set (the second pass), a pass
// over what did not change reads no listing at all, and still reports.
void ScanEngineTest::anUnchangedAgentPassReadsNothingAgain()
{
    WatchedWalker walker;
    walker.recordWalks = true;
    ScanFixture fixture(&walker);
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.engine->setDefinitionList(definitionNames());
    fixture.processes.running = {{1, u"init"_s}, {20, u"editor"_s}, {30, u"shell"_s}};
    const QString location = fixture.makeLocation(
        u"watched"_s, {"a/virus.exe", "a/b/readme.txt", "c/spy.dll", "c/d/e/photo.jpg"});
    TreeBuilder(fixture.tempFolder).file("notes.txt");
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    for (int pass = 1; pass <= 3; ++pass) {
        const qsizetype walksBefore = walker.walks.size();
        QVERIFY(fixture.engine->startAgentPass(location));
        QVERIFY(finished.wait(brindle::test::deadlineMs()));
        QCOMPARE(fixture.processes.reads, pass);
        // Three processes are listed, so the running total is 3, 6 and 9 after the three passes. A
        // pass that read the table twice would overshoot it.
        QCOMPARE(fixture.processes.entriesRead, 3 * pass);
        // The location, then the temp folder: one walk each.
        QCOMPARE(walker.walks.size(), walksBefore + 2);
        for (qsizetype walk = walksBefore; walk < walker.walks.size(); ++walk) {
            QVERIFY(walker.walks.at(walk).mostVisitsOfOneEntry() <= 1);
            QVERIFY(walker.walks.at(walk).mostEntriesOfOneFolder() <= 1);
        }
        // Checked after each pass, so the third has to give the same names without having read a
        // folder.
        QCOMPARE(fixture.engine->detectionList().names(),
                 (QStringList{u"virus.exe"_s, u"notes.txt"_s, u"spy.dll"_s}));
    }
    // Three passes of two walks make six. Leaving out the first four keeps the two of the third
    // pass, so this number must change along with the number of passes.
    for (const WatchedWalker::Walk &walk : walker.walks.mid(4)) {
        QVERIFY(walk.entriesVisited.isEmpty());
        QVERIFY(walk.foldersEntered.isEmpty());
        QCOMPARE(walk.subtreesGiven, 1);
    }
    // Each file is reported once, at the pass that first found it.
    QCOMPARE(fixture.reportNames().size(), 3);
}

// A core application without a GUI is enough here, as the spies need only an event loop to wait
// in. The moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(ScanEngineTest)
#include "tst_scan_engine.moc"
