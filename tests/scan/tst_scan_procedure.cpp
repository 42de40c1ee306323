/*
 * Takes ScanProcedure through complete scans of folders made for the test and compares everything
 * it gives out: signals, report rows, status lines, sounds and the timestamp file. The order of
 * setup is the same wherever detections are expected: write the databases, set the definition
 * names, create the files, then start. A scan ends with the finished signal, which carries a
 * ScanResult, so results are read only after that signal. Tests for stopping and for a second
 * start pause the walk with a GatedWalker to catch the scan while it is running.
 */
#include "scan_fixture.h"
#include "support/event_deadline.h"
#include "tree_builder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"pelltower9"_s;
// Starts with a blank because the number of ignored files is joined on in front without one.
const QString kIgnoredLine =
    u" Detected File(s) found is on your ignore list and has been removed from your search results."_s;

// Feeds both the databases and the list of names to match. The last row leaves all details null to
// test how gaps are filled, and the notes.txt row only matters to the test that puts such a file
// in the temp folder.
QList<DefinitionRow> standardDefinitions()
{
    return {{u"VIRUS.EXE"_s, u"Virus One"_s, u"Trojan"_s, u"High"_s, u"Bad program"_s},
            {u"spy.dll"_s, u"Spy"_s, u"Spyware"_s, u"Medium"_s, u"Watches you"_s},
            {u"NeroCheck.exe"_s, u"Nero"_s, u"Tool"_s, u"Low"_s, u"Harmless"_s},
            {u"notes.txt"_s, u"Notes"_s, u"Text"_s, u"Low"_s, u"In the temp folder"_s},
            {u"nodetail.jpg"_s, QString(), QString(), QString(), QString()}};
}

// Turns a scan that reports its end by signal into a plain call. True means that it started and
// finished in time; it says nothing about what was found.
bool runToEnd(ScanProcedure &procedure, const QStringList &scanList)
{
    // Signals sent before a spy is attached are lost, so it comes ahead of the start.
    QSignalSpy finished(&procedure, &ScanProcedure::finished);
    if (!procedure.startManualScan(scanList))
        return false;
    // A scan may already be over when startManualScan returns. Then the count is 1 and wait() must
    // be skipped, since it would look for a second signal that never comes.
    return finished.count() == 1 || finished.wait(brindle::test::deadlineMs());
}

QStringList definitionNames()
{
    QStringList names;
    for (const DefinitionRow &row : standardDefinitions())
        names.append(row.name);
    return names;
}

} // namespace

// The slots are run by Qt Test through the meta-object, so a test that isn't declared under
// private Q_SLOTS would never run.
class ScanProcedureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoLocationsGiveOneReport();
    void neverReportedName();
    void ignoreListRemovesAndCounts_data();
    void ignoreListRemovesAndCounts();
    void autoscanOnRefusesEveryLocation();
    void emptyScanListStillGivesResults();
    void stopDuringFirstOfThreeLocations();
    void secondStartWhileRunningDoesNothing();
    void secondScanStartsAfresh();
};

// The broad case: two locations, a name found twice, a name in another case, a file without a
// definition and a definition without details, all in one scan.
void ScanProcedureTest::twoLocationsGiveOneReport()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.procedure->setDefinitionList(definitionNames());
    // The virus name occurs twice in different case and in different folders, which must give one
    // row in the report.
    const QString first =
        fixture.makeLocation(u"c"_s, {"deep/er/virus.exe", "clean.exe", "b/Virus.Exe"});
    const QString second = fixture.makeLocation(u"d"_s, {"x/SPY.DLL", "nodetail.jpg"});

    QSignalSpy started(fixture.procedure.get(), &ScanProcedure::started);
    QSignalSpy finished(fixture.procedure.get(), &ScanProcedure::finished);
    QSignalSpy locations(fixture.procedure.get(), &ScanProcedure::locationStarted);
    QSignalSpy searches(fixture.procedure.get(), &ScanProcedure::searchStarted);
    QSignalSpy running(fixture.procedure.get(), &ScanProcedure::scanRunningChanged);
    QVERIFY(runToEnd(*fixture.procedure, {first, second}));

    // One row each for the virus name, SPY.DLL and nodetail.jpg. Counting files instead of names
    // would give 4.
    QCOMPARE(fixture.reportNames().size(), 3);
    // Either spelling may be met first, depending on the walk, so only the name without regard to
    // case is fixed.
    QCOMPARE(fixture.reportNames().first().compare(u"virus.exe"_s, Qt::CaseInsensitive), 0);
    QCOMPARE(fixture.reportNames().mid(1), (QStringList{u"SPY.DLL"_s, u"nodetail.jpg"_s}));
    // The details come from the database row for spy.dll, though the file is named SPY.DLL, so the
    // lookup of details must ignore case as well.
    const ProblemDetail spy = fixture.procedure->reportRows().at(1);
    QCOMPARE(spy.problemName, u"Spy"_s);
    QCOMPARE(spy.description, u"Watches you"_s);
    // Null details in the database must reach the report as a readable word.
    QCOMPARE(fixture.procedure->reportRows().at(2).severity, u"Unknown"_s);

    // The ignore count is written even when it is 0, and the lines come once for the scan, not
    // once for each location.
    QCOMPARE(fixture.statusLines(),
             (QStringList{u"Scanning in progress...Please Wait.."_s, u"0"_s + kIgnoredLine,
                          u"Scanning Complete, Results are below"_s,
                          u"Number of Detected Files Found: 3"_s}));
    QCOMPARE(fixture.soundOutput.played, (QStringList{u"BeginningScan.WAV"_s, u"Attnetion.WAV"_s}));
    // The bytes are compared as they stand, so the file must hold a single line with a Windows
    // line ending.
    QCOMPARE(fixture.folder.read(u"timestamp.txt"_s), QByteArray("09:30:00\r\n"));
    QCOMPARE(fixture.procedure->lastScanTime(), u"09:30:00"_s);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(locations.count(), 2);
    // Here the path is the first argument of the signal, and at(1) picks the second location.
    QCOMPARE(locations.at(1).first().toString(), second);
    QCOMPARE(searches.count(), 2);
    // The search signal carries the scan time and then the extension, and the first one names
    // .exe.
    QCOMPARE(searches.at(0).at(0).toString(), u"09:30:00"_s);
    QCOMPARE(searches.at(0).at(1).toString(), u".exe"_s);
    QCOMPARE(ScanProcedure::scanPageCaption(),
             u"Brindle Antivirus and Spyware Scanner | Antivirus"_s);
    // The running state is passed as text, so the comparison depends on capital letters.
    QCOMPARE(running.last().first().toString(), u"OFF"_s);
    const auto result = finished.first().first().value<ScanResult>();
    QCOMPARE(result.detectedCount, 3);
    // The result carries the number and the finished sentence. Both are checked, as they have to
    // agree with each other and with the last status line.
    QCOMPARE(result.detectedCountText, u"Number of Detected Files Found: 3"_s);
    QVERIFY(!result.interrupted);
    QVERIFY(!fixture.procedure->isRunning());
}

// The definitions do contain this name, so an empty report shows that it is held back, not that it
// was missed.
void ScanProcedureTest::neverReportedName()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.procedure->setDefinitionList(definitionNames());
    const QString location = fixture.makeLocation(u"c"_s, {"NeroCheck.exe", "a/nerocheck.EXE"});
    QVERIFY(runToEnd(*fixture.procedure, {location}));
    QVERIFY(fixture.reportNames().isEmpty());
    QCOMPARE(fixture.statusLines().last(), u"Number of Detected Files Found: 0"_s);
    // With nothing detected, the closing sound must stay out, so the list has one entry.
    QCOMPARE(fixture.soundOutput.played, QStringList{u"BeginningScan.WAV"_s});
}

void ScanProcedureTest::ignoreListRemovesAndCounts_data()
{
    QTest::addColumn<QByteArray>("ignoreFile");
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<QStringList>("reported");
    // Upper and lower case don't matter in the ignore file: virus.EXE removes virus.exe, which
    // leaves one row and a count of 1.
    QTest::newRow("other case") << QByteArray("virus.EXE\r\n") << (u"1"_s + kIgnoredLine)
                                << QStringList{u"spy.dll"_s};
    // Blanks do matter. The entry starts with one, so it matches no file, the count stays 0 and
    // both rows remain.
    QTest::newRow("leading blank is no match")
        << QByteArray(" virus.exe\r\n") << (u"0"_s + kIgnoredLine)
        << QStringList{u"virus.exe"_s, u"spy.dll"_s};
    // With both names ignored the report is empty, and the count of 2 shows that they were found
    // first and removed afterwards.
    QTest::newRow("both") << QByteArray("spy.dll\r\nVIRUS.EXE\r\n") << (u"2"_s + kIgnoredLine)
                          << QStringList{};
    QTest::newRow("empty file") << QByteArray() << (u"0"_s + kIgnoredLine)
                                << QStringList{u"virus.exe"_s, u"spy.dll"_s};
}

void ScanProcedureTest::ignoreListRemovesAndCounts()
{
    QFETCH(QByteArray, ignoreFile);
    QFETCH(QString, countLine);
    QFETCH(QStringList, reported);
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.procedure->setDefinitionList(definitionNames());
    // Written before the scan starts, so that its entries are there when the results are put
    // together.
    fixture.folder.write(u"AntiIgnore.txt"_s, ignoreFile);
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe", "sub/spy.dll"});
    QVERIFY(runToEnd(*fixture.procedure, {location}));
    QCOMPARE(fixture.reportNames(), reported);
    // In a scan that isn't interrupted, the count line is the second status line, index 1.
    QCOMPARE(fixture.statusLines().at(1), countLine);
}

void ScanProcedureTest::autoscanOnRefusesEveryLocation()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.procedure->setDefinitionList(definitionNames());
    fixture.procedure->setAutoscanStatus(u"ON"_s);
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    // Refusal is decided for each entry of the scan list, even a repeated one. The scan as a whole
    // isn't refused: it starts, runs through the list and finishes with a count of 0.
    QVERIFY(runToEnd(*fixture.procedure, {location, location}));
    // This builds a list of two equal texts, one for each entry. The literal below then pins the
    // wording, double blank included, which this comparison alone would not.
    QCOMPARE(fixture.attention.shown, QStringList(2, ScanProcedure::autoscanRefusal()));
    QCOMPARE(
        fixture.attention.shown.first(),
        u"Autoscan  is already engaged, you must turn off autoscan before running a single scan."_s);
    QVERIFY(fixture.reportNames().isEmpty());
    QCOMPARE(fixture.statusLines(),
             (QStringList{u"Scanning in progress...Please Wait.."_s, u"0"_s + kIgnoredLine,
                          u"Scanning Complete, Results are below"_s,
                          u"Number of Detected Files Found: 0"_s}));
    // The scan time is not written when every location was refused.
    QVERIFY(!fixture.folder.exists(u"timestamp.txt"_s));
}

// Nothing is set up beyond the fixture, so this also shows that a scan with nothing to do needs no
// definitions. It must end with exactly one finished signal.
void ScanProcedureTest::emptyScanListStillGivesResults()
{
    ScanFixture fixture;
    QSignalSpy finished(fixture.procedure.get(), &ScanProcedure::finished);
    QVERIFY(runToEnd(*fixture.procedure, {}));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(fixture.statusLines().last(), u"Number of Detected Files Found: 0"_s);
}

void ScanProcedureTest::stopDuringFirstOfThreeLocations()
{
    // Must outlive the fixture, which is given a pointer to it; locals are destroyed in reverse
    // order, so it is declared first.
    GatedWalker walker;
    ScanFixture fixture(&walker);
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.procedure->setDefinitionList(definitionNames());
    // Placed in the temp folder, not in one of the three locations, to show that this folder is
    // handled even after a stop.
    TreeBuilder(fixture.tempFolder).file("notes.txt");
    const QString first = fixture.makeLocation(u"one"_s, {"sub/virus.exe", "sub/more/spy.dll"});
    const QString second = fixture.makeLocation(u"two"_s, {"virus.exe"});
    const QString third = fixture.makeLocation(u"three"_s, {"spy.dll"});
    QSignalSpy locations(fixture.procedure.get(), &ScanProcedure::locationStarted);
    QSignalSpy finished(fixture.procedure.get(), &ScanProcedure::finished);

    QVERIFY(fixture.procedure->startManualScan({first, second, third}));
    // Waits until the walk is held at the gate. Stopping earlier could hit the scan before the
    // first location was being walked.
    QVERIFY(walker.reached.tryAcquire(1, brindle::test::deadlineMs()));
    // The walk is still held here, so the stop request is sure to be there when it goes on.
    fixture.procedure->stop();
    // Stopping switches the state at once, without waiting for the walk to end.
    QCOMPARE(fixture.procedure->scanRunning(), u"OFF"_s);
    walker.proceed.release();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    // A stopped scan still sends finished with a result; this flag is what sets it apart from a
    // full one.
    QVERIFY(finished.first().first().value<ScanResult>().interrupted);

    // The walk ended before the subfolder, no other location started, and
    // the temp folder was still listed.
    QCOMPARE(locations.count(), 1);
    QCOMPARE(fixture.reportNames(), QStringList{u"notes.txt"_s});
    // Four lines become five: the interruption is noted second, which moves the ignore count to
    // index 2.
    QCOMPARE(
        fixture.statusLines(),
        (QStringList{u"Scanning in progress...Please Wait.."_s, u"Scanning Sequence Interupted."_s,
                     u"0"_s + kIgnoredLine, u"Scanning Complete, Results are below"_s,
                     u"Number of Detected Files Found: 1"_s}));
    // Checked again because the closing steps ran after the stop and must not switch the state
    // back on.
    QCOMPARE(fixture.procedure->scanRunning(), u"OFF"_s);
}

void ScanProcedureTest::secondStartWhileRunningDoesNothing()
{
    GatedWalker walker;
    ScanFixture fixture(&walker);
    const QString location = fixture.makeLocation(u"one"_s, {"a.exe"});
    QSignalSpy finished(fixture.procedure.get(), &ScanProcedure::finished);
    QVERIFY(fixture.procedure->startManualScan({location}));
    QVERIFY(walker.reached.tryAcquire(1, brindle::test::deadlineMs()));
    QVERIFY(fixture.procedure->isRunning());
    // Called while the walk is held, so the first scan is certain to be running. It must be turned
    // down, not queued, or a second finished signal would follow.
    QVERIFY(!fixture.procedure->startManualScan({location}));
    walker.proceed.release();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(finished.count(), 1);
    // The refusal lasts only as long as the scan, so the same call succeeds now.
    QVERIFY(fixture.procedure->startManualScan({location}));
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
}

void ScanProcedureTest::secondScanStartsAfresh()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), standardDefinitions(), {}, kPassword);
    fixture.procedure->setDefinitionList(definitionNames());
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    QVERIFY(runToEnd(*fixture.procedure, {location}));
    // Moves the test clock without any real waiting. 75 seconds after 09:30:00 is 09:31:15, which
    // proves that the second scan took a new time.
    fixture.clock.advanceSeconds(75);
    QVERIFY(runToEnd(*fixture.procedure, {location}));
    // The file found by both scans is listed once, so the earlier rows are cleared and not added
    // to.
    QCOMPARE(fixture.reportNames(), QStringList{u"virus.exe"_s});
    QCOMPARE(fixture.folder.read(u"timestamp.txt"_s), QByteArray("09:31:15\r\n"));
}

// Supplies a main function with an event loop but no GUI, which the waits for finished rely on.
QTEST_GUILESS_MAIN(ScanProcedureTest)
#include "tst_scan_procedure.moc"
