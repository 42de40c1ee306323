#include "scan_fixture.h"
#include "support/event_deadline.h"

#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"pelltower9"_s;
const QString kIgnoredLine =
    u" Detected File(s) found is on your ignore list and has been removed from your search results."_s;

ScanResult runToEnd(ScanProcedure &procedure, bool (ScanProcedure::*start)(const QString &),
                    const QString &location)
{
    QSignalSpy finished(&procedure, &ScanProcedure::finished);
    if (!(procedure.*start)(location))
        return {};
    if (finished.isEmpty() && !finished.wait(brindle::test::deadlineMs()))
        return {};
    return finished.first().first().value<ScanResult>();
}

QStringList detectionNames(const ScanProcedure &procedure)
{
    return procedure.detectionList().names();
}

} // namespace

// The two scans the timers start: the location schedule's scan and the
// Active Agent's pass. Each searches one location and differs from the
// manual scan in what it keeps, shows and reports.
class AutomaticScansTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileScheduleScanKeepsItsListAndLeavesTheReport_data();
    void fileScheduleScanKeepsItsListAndLeavesTheReport();
    void fileScheduleScanRefusedWhileAutoscanIsOn();
    void agentPassesAddRowsAfterTheReport();
    void agentPassOverAMissingLocationEndsNormally_data();
    void agentPassOverAMissingLocationEndsNormally();

private:
    void prepare(ScanFixture &fixture) const;
};

void AutomaticScansTest::prepare(ScanFixture &fixture) const
{
    writeScanDatabases(fixture.folder.path(),
                       {{u"virus.exe"_s, u"Virus"_s, u"Trojan"_s, u"High"_s, u"Bad"_s},
                        {u"spy.dll"_s, u"Spy"_s, u"Spyware"_s, u"Low"_s, u"Watches"_s}},
                       {}, kPassword);
    fixture.procedure->setDefinitionList({u"virus.exe"_s, u"spy.dll"_s});
}

void AutomaticScansTest::fileScheduleScanKeepsItsListAndLeavesTheReport_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QByteArray>("ignored");
    QTest::addColumn<QStringList>("detections");
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<bool>("alert");
    QTest::newRow("nothing found")
        << QList<QByteArray>{"clean.exe"} << QByteArray() << QStringList{u"End of Search"_s}
        << u"Number of Detected Files Found: 0"_s << false;
    QTest::newRow("one found") << QList<QByteArray>{"sub/VIRUS.EXE"} << QByteArray()
                               << QStringList{u"VIRUS.EXE"_s, u"End of Search"_s}
                               << u"Number of Detected Files Found: 1"_s << true;
    // The count is taken before the ignore list drops a name.
    QTest::newRow("found and ignored")
        << QList<QByteArray>{"virus.exe", "spy.dll"} << QByteArray("spy.dll\r\n")
        << QStringList{u"virus.exe"_s, u"End of Search"_s} << u"Number of Detected Files Found: 2"_s
        << true;
}

void AutomaticScansTest::fileScheduleScanKeepsItsListAndLeavesTheReport()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, ignored);
    QFETCH(QStringList, detections);
    QFETCH(QString, countLine);
    QFETCH(bool, alert);
    ScanFixture fixture;
    prepare(fixture);
    fixture.folder.write(u"AntiIgnore.txt"_s, ignored);
    const QString earlier = fixture.makeLocation(u"earlier"_s, {"virus.exe"});
    QSignalSpy manualDone(fixture.procedure.get(), &ScanProcedure::finished);
    QVERIFY(fixture.procedure->startManualScan({earlier}));
    QVERIFY(manualDone.wait(brindle::test::deadlineMs()));
    fixture.soundOutput.played.clear();

    const QString location = fixture.makeLocation(u"c"_s, files);
    const ScanResult result =
        runToEnd(*fixture.procedure, &ScanProcedure::startFileScheduleScan, location);
    QCOMPARE(result.kind, ScanKind::FileSchedule);
    QCOMPARE(detectionNames(*fixture.procedure), detections);
    QCOMPARE(result.detectedCountText, countLine);
    QCOMPARE(result.alert, alert);
    // The report of the earlier scan stays; no row is added.
    QCOMPARE(fixture.reportNames(), QStringList{u"virus.exe"_s});
    QStringList played{u"BeginningScan.WAV"_s};
    if (alert)
        played.append(u"Attnetion.WAV"_s);
    QCOMPARE(fixture.soundOutput.played, played);
    const QStringList lines = fixture.statusLines();
    QCOMPARE(lines.mid(lines.size() - 4),
             (QStringList{u"Scanning in progress...Please Wait.."_s,
                          u"Scanning Complete, Results are below"_s, countLine,
                          QString::number(ignored.isEmpty() ? 0 : 1) + kIgnoredLine}));
    QVERIFY(!fixture.folder.read(u"timestamp.txt"_s).isEmpty()); // from the manual scan only
    QCOMPARE(fixture.procedure->scanRunning(), u"OFF"_s);
}

void AutomaticScansTest::fileScheduleScanRefusedWhileAutoscanIsOn()
{
    ScanFixture fixture;
    prepare(fixture);
    fixture.procedure->setAutoscanStatus(u"ON"_s);
    const QString location = fixture.makeLocation(u"c"_s, {"virus.exe"});
    const ScanResult result =
        runToEnd(*fixture.procedure, &ScanProcedure::startFileScheduleScan, location);
    QCOMPARE(fixture.attention.shown, QStringList{ScanProcedure::autoscanRefusal()});
    QCOMPARE(detectionNames(*fixture.procedure), QStringList{u"End of Search"_s});
    QVERIFY(!result.alert);
    QVERIFY(!fixture.procedure->isRunning());
}

void AutomaticScansTest::agentPassesAddRowsAfterTheReport()
{
    ScanFixture fixture;
    prepare(fixture);
    const QString location = fixture.makeLocation(u"watched"_s, {"downloads/virus.exe"});
    QSignalSpy started(fixture.procedure.get(), &ScanProcedure::started);
    QSignalSpy pageShown(fixture.procedure.get(), &ScanProcedure::locationStarted);
    for (int pass = 0; pass < 2; ++pass) {
        const ScanResult result =
            runToEnd(*fixture.procedure, &ScanProcedure::startAgentPass, location);
        QCOMPARE(result.kind, ScanKind::AgentPass);
        QCOMPARE(result.detectedCountText, u"Number of Detected Files Found: 1"_s);
    }
    // Two passes over one file: two report rows, a detection list of one.
    QCOMPARE(fixture.reportNames(), (QStringList{u"virus.exe"_s, u"virus.exe"_s}));
    QCOMPARE(fixture.procedure->reportRows().at(1).problemName, u"Virus"_s);
    QCOMPARE(detectionNames(*fixture.procedure), QStringList{u"virus.exe"_s});
    // Quiet: no start cue, no page, no time stamp, ScanRunning untouched.
    QCOMPARE(fixture.soundOutput.played, QStringList(2, u"Attnetion.WAV"_s));
    QCOMPARE(pageShown.count(), 0);
    QCOMPARE(started.count(), 2);
    QVERIFY(!fixture.folder.exists(u"timestamp.txt"_s));
    QCOMPARE(fixture.procedure->scanRunning(), QString());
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
    writeScanDatabases(fixture.folder.path(),
                       {{u"readme.txt"_s, u"Readme"_s, u"Text"_s, u"Low"_s, u"In temp"_s}}, {},
                       kPassword);
    fixture.procedure->setDefinitionList({u"readme.txt"_s});
    QString location = fixture.folder.filePath(what);
    if (what == u"file")
        fixture.folder.write(what, "x");
    if (what == u"locked")
        QVERIFY(QDir().mkpath(location) && QFile::setPermissions(location, {}));
    const ScanResult result =
        runToEnd(*fixture.procedure, &ScanProcedure::startAgentPass, location);
    QCOMPARE(result.kind, ScanKind::AgentPass);
    QCOMPARE(fixture.reportNames(), QStringList{u"readme.txt"_s});
    QFile::setPermissions(location, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_MAIN(AutomaticScansTest)
#include "tst_automatic_scans.moc"
