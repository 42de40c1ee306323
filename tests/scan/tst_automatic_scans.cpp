/*
 * Starts the engine's two automatic scans, the schedule's and the agent's pass, and checks what
 * each leaves in the detection list, the report, the sounds, the status lines and the page label.
 * A test builds its own ScanFixture, has prepare write the databases and the definition list,
 * makes a location on disk and then starts the scan. runToEnd turns the engine's finished signal
 * into a returned ScanResult, so most tests read as plain calls. The label test also holds a pass
 * in the middle of its walk, to act while it runs.
 */
#include "scan/scan_texts.h"
#include "support/event_deadline.h"
#include "support/scan_fixture.h"
#include "support/watched_walker.h"

#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"pelltower9"_s;
// Starts with a blank because the test puts the count in front: 1 gives "1 Detected File(s) found
// is on your ignore list...".
const QString kIgnoredLine =
    u" Detected File(s) found is on your ignore list and has been removed from your search results."_s;

// The start method comes as a member pointer, so one helper serves both automatic scans. A start
// that returns false and a wait that times out both give a default-built ScanResult; comparing a
// field such as job tells a real result from that.
ScanResult runToEnd(ScanEngine &engine, bool (ScanEngine::*start)(const QString &),
                    const QString &location)
{
    // The spy must exist before the start, or a finished signal sent from within the start call
    // would be lost.
    QSignalSpy finished(&engine, &ScanEngine::finished);
    if (!(engine.*start)(location))
        return {};
    // wait() looks only for a further emission, so a signal already recorded has to be checked
    // first; otherwise a quick scan would sit out the deadline.
    if (finished.isEmpty() && !finished.wait(brindle::test::deadlineMs()))
        return {};
    return finished.first().first().value<ScanResult>();
}

QStringList detectionNames(const ScanEngine &engine)
{
    return engine.detectionList().names();
}

} // namespace

// The two scans the timers start: the location schedule's scan and the
// Active Agent's pass. Each searches one location and differs from the
// manual scan in what it keeps, shows and reports.
class AutomaticScansTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each row
    // it added.
    void fileScheduleScanKeepsItsListAndLeavesTheReport_data();
    void fileScheduleScanKeepsItsListAndLeavesTheReport();
    void fileScheduleScanRefusedWhileAutoscanIsOn();
    void agentPassesAddRowsAfterTheReport();
    void agentPassOverAMissingLocationEndsNormally_data();
    void agentPassOverAMissingLocationEndsNormally();
    void theAgentsLineOnTheScanPageEndsWithTheAgent();

private:
    void prepare(ScanFixture &fixture) const;
};

void AutomaticScansTest::prepare(ScanFixture &fixture) const
{
    writeScanDatabases(fixture.folder.path(),
                       {{u"virus.exe"_s, u"Virus"_s, u"Trojan"_s, u"High"_s, u"Bad"_s},
                        {u"spy.dll"_s, u"Spy"_s, u"Spyware"_s, u"Low"_s, u"Watches"_s}},
                       {}, kPassword);
    // These names repeat the file names of the rows above. A report row for virus.exe can then
    // carry that row's "Virus", which agentPassesAddRowsAfterTheReport checks.
    fixture.engine->setDefinitionList({u"virus.exe"_s, u"spy.dll"_s});
}

void AutomaticScansTest::fileScheduleScanKeepsItsListAndLeavesTheReport_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QByteArray>("ignored");
    // The expected list ends with "End of Search" in every row, even where nothing is found.
    QTest::addColumn<QStringList>("detections");
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("soundMode");
    QTest::newRow("nothing found")
        << QList<QByteArray>{"clean.exe"} << QByteArray() << QStringList{u"End of Search"_s}
        << u"Number of Detected Files Found: 0"_s << false << SoundMode::onPermanently();
    // VIRUS.EXE on disk meets the definition virus.exe: the match ignores case, and the list shows
    // the name as the disk spells it.
    QTest::newRow("one found") << QList<QByteArray>{"sub/VIRUS.EXE"} << QByteArray()
                               << QStringList{u"VIRUS.EXE"_s, u"End of Search"_s}
                               << u"Number of Detected Files Found: 1"_s << true
                               << SoundMode::onPermanently();
    // The countdown's start and alert cues do not ask the sound mode.
    QTest::newRow("one found, cues switched off")
        << QList<QByteArray>{"sub/VIRUS.EXE"} << QByteArray()
        << QStringList{u"VIRUS.EXE"_s, u"End of Search"_s} << u"Number of Detected Files Found: 1"_s
        << true << SoundMode::offPermanently();
    // The count is taken before the ignore list drops a name.
    QTest::newRow("found and ignored")
        << QList<QByteArray>{"virus.exe", "spy.dll"} << QByteArray("spy.dll\r\n")
        << QStringList{u"virus.exe"_s, u"End of Search"_s} << u"Number of Detected Files Found: 2"_s
        << true << SoundMode::onTemporarily();
}

void AutomaticScansTest::fileScheduleScanKeepsItsListAndLeavesTheReport()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, ignored);
    QFETCH(QStringList, detections);
    QFETCH(QString, countLine);
    QFETCH(bool, alert);
    QFETCH(QString, soundMode);
    ScanFixture fixture;
    prepare(fixture);
    fixture.folder.write(u"AntiIgnore.txt"_s, ignored);
    // A manual scan first puts one row in the report. Without it, a schedule scan that cleared the
    // report could not be told from one that left it alone.
    const QString earlier = fixture.makeLocation(u"earlier"_s, {"virus.exe"});
    QSignalSpy manualDone(fixture.engine.get(), &ScanEngine::finished);
    QVERIFY(fixture.engine->startManualScan({earlier}));
    QVERIFY(manualDone.wait(brindle::test::deadlineMs()));
    // Drops the manual scan's cues, since the comparison below expects the whole list of played
    // sounds. The row's sound mode is set only now, so it bears on the schedule scan alone.
    fixture.soundOutput.played.clear();
    fixture.soundMode.set(soundMode);

    const QString location = fixture.makeLocation(u"c"_s, files);
    const ScanResult result =
        runToEnd(*fixture.engine, &ScanEngine::startFileScheduleScan, location);
    QCOMPARE(result.job, DiskJob::FileScheduleScan);
    QCOMPARE(detectionNames(*fixture.engine), detections);
    QCOMPARE(scan_texts::detectedCountLine(result.detectedCount), countLine);
    QCOMPARE(result.alert, alert);
    // The report of the earlier scan stays; no row is added.
    QCOMPARE(fixture.reportNames(), QStringList{u"virus.exe"_s});
    // Order counts: the start cue comes first and the alert second. The names are compared letter
    // for letter, odd spelling included.
    QStringList played{u"BeginningScan.WAV"_s};
    if (alert)
        played.append(u"Attnetion.WAV"_s);
    QCOMPARE(fixture.soundOutput.played, played);
    // The manual scan wrote status lines too, so only the last four are compared. In the "found
    // and ignored" row they give a count of 2 and then "1 Detected File(s)...", as two files
    // matched and one was dropped.
    const QStringList lines = fixture.statusLines();
    QCOMPARE(lines.mid(lines.size() - 4),
             (QStringList{u"Scanning in progress...Please Wait.."_s,
                          u"Scanning Complete, Results are below"_s, countLine,
                          QString::number(ignored.isEmpty() ? 0 : 1) + kIgnoredLine}));
    QVERIFY(!fixture.folder.read(u"timestamp.txt"_s).isEmpty()); // from the manual scan only
    // A schedule scan leaves Off behind, whereas an agent pass leaves the value Unset.
    QCOMPARE(fixture.engine->scanRunning(), ScanRunning::Off);
}

void AutomaticScansTest::fileScheduleScanRefusedWhileAutoscanIsOn()
{
    ScanFixture fixture;
    prepare(fixture);
    fixture.engine->setAutoscanEngaged(true);
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    const ScanResult result =
        runToEnd(*fixture.engine, &ScanEngine::startFileScheduleScan, location);
    QCOMPARE(fixture.attention.shown, QStringList{scan_texts::autoscanRefusal()});
    // The location holds virus.exe, so a list with the end mark alone shows that the refused scan
    // reported nothing from it.
    QCOMPARE(detectionNames(*fixture.engine), QStringList{u"End of Search"_s});
    QVERIFY(!result.alert);
    QVERIFY(!fixture.engine->isRunning());
}

void AutomaticScansTest::agentPassesAddRowsAfterTheReport()
{
    ScanFixture fixture;
    prepare(fixture);
    const QString location = fixture.makeLocation(u"watched"_s, {"downloads/virus.exe"});
    QSignalSpy started(fixture.engine.get(), &ScanEngine::started);
    QSignalSpy locations(fixture.engine.get(), &ScanEngine::locationStarted);
    QSignalSpy searches(fixture.engine.get(), &ScanEngine::searchStarted);
    // Nothing on disk changes between the passes, so the second one meets a file the report
    // already holds.
    for (int pass = 0; pass < 2; ++pass) {
        const ScanResult result = runToEnd(*fixture.engine, &ScanEngine::startAgentPass, location);
        QCOMPARE(result.job, DiskJob::AgentPass);
        // The count is per pass: it is 1 both times, though the second pass adds no report row.
        QCOMPARE(scan_texts::detectedCountLine(result.detectedCount),
                 u"Number of Detected Files Found: 1"_s);
    }
    // Two passes over one file: one report row (a pass adds a row only for a
    // file the report does not hold yet), a detection list of one.
    QCOMPARE(fixture.reportNames(), (QStringList{u"virus.exe"_s}));
    QCOMPARE(fixture.reportRow(0).problemName, u"Virus"_s);
    // No "End of Search" entry here, unlike the list after a schedule scan.
    QCOMPARE(detectionNames(*fixture.engine), QStringList{u"virus.exe"_s});
    // Quiet: no start cue, no time stamp, ScanRunning untouched; each pass
    // tells where it searches, which the scan page shows without changing page.
    QCOMPARE(fixture.soundOutput.played, QStringList(2, u"Attnetion.WAV"_s));
    QCOMPARE(locations.count(), 2);
    QCOMPARE(locations.first().at(0).value<DiskJob>(), DiskJob::AgentPass);
    QCOMPARE(locations.first().at(1).toString(), location);
    QCOMPARE(searches.count(), 0);
    QCOMPARE(started.count(), 2);
    QVERIFY(!fixture.folder.exists(u"timestamp.txt"_s));
    QCOMPARE(fixture.engine->scanRunning(), ScanRunning::Unset);
}

void AutomaticScansTest::agentPassOverAMissingLocationEndsNormally_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing folder") << u"missing"_s;
    QTest::newRow("a file") << u"file"_s;
    QTest::newRow("a folder without rights") << u"locked"_s;
}

void AutomaticScansTest::agentPassOverAMissingLocationEndsNormally()
{
    QFETCH(QString, what);
    ScanFixture fixture;
    prepare(fixture);
    // The temp folder's text files are still listed by every pass.
    fixture.folder.write(u"temp/readme.txt"_s, "x");
    // Replaces the databases that prepare wrote, and the engine's list is replaced below. The file
    // in temp is then the one that can match, whatever the location turns out to be.
    writeScanDatabases(fixture.folder.path(),
                       {{u"readme.txt"_s, u"Readme"_s, u"Text"_s, u"Low"_s, u"In temp"_s}}, {},
                       kPassword);
    fixture.engine->setDefinitionList({u"readme.txt"_s});
    // The row's word doubles as the name on disk. For "missing" nothing is created there, so the
    // path leads nowhere.
    QString location = fixture.folder.filePath(what);
    if (what == u"file")
        fixture.folder.write(what, "x");
    // An empty permission set takes away reading and entering, even for the owner.
    if (what == u"locked")
        QVERIFY(QDir().mkpath(location) && QFile::setPermissions(location, {}));
    const ScanResult result = runToEnd(*fixture.engine, &ScanEngine::startAgentPass, location);
    QCOMPARE(result.job, DiskJob::AgentPass);
    QCOMPARE(fixture.reportNames(), QStringList{u"readme.txt"_s});
    // Gives the owner full rights again so that the locked folder can be entered and removed
    // later. For the missing path the call just returns false.
    QFile::setPermissions(location, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "Scanning in progress... Please Wait." is the agent's while it runs:
// switched off between passes, the line ends at once; switched off during a
// pass, it ends with that pass; switched on again, the next pass shows it.
void AutomaticScansTest::theAgentsLineOnTheScanPageEndsWithTheAgent()
{
    // Declared before the fixture, which keeps its address, so that it is destroyed after the
    // fixture.
    WatchedWalker walker;
    // Past the first pass's walk and temp listing.
    walker.holdNextWalk(WatchedWalker::HoldPoint::FirstEntry, 2);
    ScanFixture fixture(&walker);
    prepare(fixture);
    const QString location = fixture.makeLocation(u"watched"_s, {"downloads/virus.exe"});
    QSignalSpy label(fixture.narrator.get(), &ScanNarrator::statusLabelChanged);
    runToEnd(*fixture.engine, &ScanEngine::startAgentPass, location);
    // One change in all: the pass set the label and its end did not clear it.
    QCOMPARE(label.count(), 1);
    QCOMPARE(label.last().first().toString(), scan_texts::scanningLabel());
    fixture.narrator->tellAgentSwitched(false);
    QCOMPARE(label.count(), 2);
    QCOMPARE(label.last().first().toString(), QString());

    fixture.narrator->tellAgentSwitched(true);
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    // Started directly, because runToEnd would block until the pass is over and the switch has to
    // happen while it runs.
    QVERIFY(fixture.engine->startAgentPass(location));
    QVERIFY(walker.waitUntilHeld());
    QCOMPARE(label.last().first().toString(), scan_texts::scanningLabel());
    fixture.narrator->tellAgentSwitched(false);
    // Still the scanning text: switching off during a pass leaves the label alone until that pass
    // finishes.
    QCOMPARE(label.last().first().toString(), scan_texts::scanningLabel());
    walker.release();
    QVERIFY(finished.wait(deadlineMs()));
    QCOMPARE(label.last().first().toString(), QString());
    // Nothing to end twice.
    const qsizetype told = label.count();
    fixture.narrator->tellAgentSwitched(false);
    QCOMPARE(label.count(), told);
}

QTEST_MAIN(AutomaticScansTest)
#include "tst_automatic_scans.moc"
