/*
 * Checks that a desktop notice names only files its kind of scan has not told of before, by
 * running scans over a folder whose files change in between. The table-driven test takes each step
 * through setFiles(), runScan() and the recorded notices; the others check the wording of a notice
 * and a pass that is stopped halfway. DetectionNotices hears of the scans from the engine, so each
 * test makes it before the first scan and keeps it past the last.
 */
#include "program/detection_notices.h"
#include "support/event_deadline.h"
#include "support/recording_notifications.h"
#include "support/scan_fixture.h"
#include "support/tree_builder.h"
#include "support/watched_walker.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// One scan of a test: which kind, the files its location then holds, and the
// files its notice should name (none: no notice).
struct ScanStep {
    DiskJob job;
    QStringList files;
    // The size of this list gives the expected summary, and its first name gives the path that the
    // body must hold.
    QStringList notified;
};

} // namespace

// Lets the steps travel as a column of test data. The macro has to stand in the global namespace
// and after the full type, which is why the unnamed namespace is closed and opened again around
// it.
Q_DECLARE_METATYPE(QList<ScanStep>)

class DetectionNoticesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noticesNameWhatIsNew_data();
    void noticesNameWhatIsNew();
    void noticeTellsTheCountAndTheFirstFile();
    void passCutShortForgetsNothing();
};

namespace {

// One row for each file the steps can plant. The three empty fields are not compared by the tests
// here.
const QList<DefinitionRow> kDefinitions{{u"bad0.exe"_s, u"Bad 0"_s, {}, {}, {}},
                                        {u"bad1.exe"_s, u"Bad 1"_s, {}, {}, {}}};

// Makes the location hold exactly `files`.
void setFiles(const QString &location, const QStringList &files)
{
    // Clearing first makes the list complete: a step with no files after one with bad0.exe must
    // leave nothing to find. Subfolders are left alone.
    QDir folder(location);
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
    for (const QString &name : files)
        TreeBuilder(location).file(name.toUtf8());
}

void runScan(ScanEngine &engine, DiskJob job, const QString &location)
{
    // The spy is made before the start, so that a scan which ends quickly cannot signal unseen.
    QSignalSpy done(&engine, &ScanEngine::jobDone);
    switch (job) {
    case DiskJob::AgentPass:
        QVERIFY(engine.startAgentPass(location));
        break;
    case DiskJob::FileScheduleScan:
        QVERIFY(engine.startFileScheduleScan(location));
        break;
    // Both kinds use one entry point, and the job passed along tells a scheduled scan, which may
    // give a notice, from a manual one, which gives none.
    case DiskJob::ManualScan:
    case DiskJob::ScheduledScan:
        QVERIFY(engine.startManualScan({location}, job));
        break;
    case DiskJob::RemovalSearch:
        QFAIL("not a scan");
    }
    QVERIFY(waitForSignals(done));
}

QStringList pathsIn(const QString &location, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(location + u'/' + name);
    return paths;
}

} // namespace

void DetectionNoticesTest::noticesNameWhatIsNew_data()
{
    QTest::addColumn<QList<ScanStep>>("steps");
    const DiskJob agent = DiskJob::AgentPass;
    const QStringList bad0{u"bad0.exe"_s};
    const QStringList bad1{u"bad1.exe"_s};
    const QStringList both{u"bad0.exe"_s, u"bad1.exe"_s};

    QTest::newRow("the agent finds an unchanged file at every pass")
        << QList<ScanStep>{{agent, bad0, bad0}, {agent, bad0, {}}, {agent, bad0, {}}};
    QTest::newRow("clean passes tell nothing")
        << QList<ScanStep>{{agent, {}, {}}, {agent, {}, {}}, {agent, bad1, bad1}};
    QTest::newRow("a new file beside a known one")
        << QList<ScanStep>{{agent, bad0, bad0}, {agent, both, bad1}};
    // The empty pass in the middle makes the file new again: a whole pass forgets what is no
    // longer there.
    QTest::newRow("a file that went and came back")
        << QList<ScanStep>{{agent, bad0, bad0}, {agent, {}, {}}, {agent, bad0, bad0}};
    QTest::newRow("the manual scan tells nothing")
        << QList<ScanStep>{{DiskJob::ManualScan, bad0, {}}, {agent, bad0, bad0}};
    // What was told is kept per kind, so the agent's notice of bad0.exe does not silence the other
    // two. In the last step the scheduled scan has told of bad0.exe already, so only bad1.exe
    // counts.
    QTest::newRow("each kind of scan tells its own")
        << QList<ScanStep>{{agent, bad0, bad0},
                           {DiskJob::FileScheduleScan, bad0, bad0},
                           {DiskJob::ScheduledScan, bad0, bad0},
                           {DiskJob::FileScheduleScan, bad0, {}},
                           {DiskJob::ScheduledScan, both, bad1}};
}

void DetectionNoticesTest::noticesNameWhatIsNew()
{
    QFETCH(QList<ScanStep>, steps);
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), kDefinitions, {}, u"pelltower9"_s);
    fixture.engine->setDefinitionList({u"bad0.exe"_s, u"bad1.exe"_s});
    RecordingNotifications notifications;
    const DetectionNotices notices(*fixture.engine, notifications);
    const QString location = fixture.makeLocation(u"watched"_s, {});

    for (const ScanStep &step : steps) {
        setFiles(location, step.files);
        // Notices pile up over the steps, so each step is measured against the count before it.
        const qsizetype before = notifications.notices.size();
        runScan(*fixture.engine, step.job, location);
        if (step.notified.isEmpty()) {
            QCOMPARE(notifications.notices.size(), before);
            continue;
        }
        QCOMPARE(notifications.notices.size(), before + 1);
        const QString body = notifications.notices.last().body;
        // The body must name the first new file, not the first one found: with bad0.exe known and
        // bad1.exe new, it is the path of bad1.exe.
        QVERIFY2(body.contains(pathsIn(location, step.notified).first()), qPrintable(body));
        QCOMPARE(notifications.notices.last().summary,
                 step.notified.size() == 1
                     ? u"Brindle found 1 problem"_s
                     : u"Brindle found %1 problems"_s.arg(step.notified.size()));
    }
}

void DetectionNoticesTest::noticeTellsTheCountAndTheFirstFile()
{
    const QList<FoundName> three{{u"a.exe"_s, "a.exe", "/home/ann/a.exe"},
                                 {u"b.exe"_s, "b.exe", "/home/ann/b.exe"},
                                 {u"c.exe"_s, "c.exe", "/srv/c.exe"}};
    const DesktopNotifications::Notice many =
        DetectionNotices::noticeFor(DiskJob::AgentPass, three);
    QCOMPARE(many.summary, u"Brindle found 3 problems"_s);
    // Of three files the first is named and the other 3 - 1 = 2 are counted.
    QCOMPARE(many.body, u"The Active Agent found /home/ann/a.exe and 2 more."_s);
    QCOMPARE(many.actionLabel, u"Show Scan Results"_s);
    // mid(2) leaves only c.exe, so the summary is in the singular and the body ends without a
    // count.
    const DesktopNotifications::Notice one =
        DetectionNotices::noticeFor(DiskJob::FileScheduleScan, three.mid(2));
    QCOMPARE(one.summary, u"Brindle found 1 problem"_s);
    QCOMPARE(one.body, u"The countdown scan found /srv/c.exe."_s);
    QCOMPARE(DetectionNotices::noticeFor(DiskJob::ScheduledScan, three.mid(1, 1)).body,
             u"A scheduled scan found /home/ann/b.exe."_s);
}

void DetectionNoticesTest::passCutShortForgetsNothing()
{
    // Declared before the fixture, which is given its address, so that it is destroyed after it.
    WatchedWalker walker;
    // Past the first pass's walk and temp listing.
    walker.holdNextWalk(WatchedWalker::HoldPoint::FirstEntry, 2);
    ScanFixture fixture(&walker);
    writeScanDatabases(fixture.folder.path(), kDefinitions, {}, u"pelltower9"_s);
    fixture.engine->setDefinitionList({u"bad0.exe"_s, u"bad1.exe"_s});
    RecordingNotifications notifications;
    const DetectionNotices notices(*fixture.engine, notifications);
    const QString location =
        fixture.makeLocation(u"watched"_s, {"a/1.txt", "a/2.txt", "b/bad0.exe"});

    runScan(*fixture.engine, DiskJob::AgentPass, location);
    QCOMPARE(notifications.notices.size(), 1);
    // Stop Scan ends the second pass before it reaches the file.
    QSignalSpy done(fixture.engine.get(), &ScanEngine::jobDone);
    QVERIFY(fixture.engine->startAgentPass(location));
    QVERIFY(walker.waitUntilHeld());
    // stop() comes while the walk is held. Released first, the pass could reach b/bad0.exe before
    // it was told to stop.
    fixture.engine->stop();
    walker.release();
    QVERIFY(waitForSignals(done));
    // An empty list proves that the cut pass did miss the file.
    QVERIFY(fixture.engine->detectionList().isEmpty());
    // The next whole pass finds the file the cut one missed: nothing new.
    runScan(*fixture.engine, DiskJob::AgentPass, location);
    // The file was found again, so the unchanged number of notices means it was still known, not
    // that it was missed.
    QCOMPARE(fixture.engine->detectionList().size(), 1);
    QCOMPARE(notifications.notices.size(), 1);
}

// The scans need an event loop for their signals but no display, so the application is made
// without a GUI.
QTEST_GUILESS_MAIN(DetectionNoticesTest)
#include "tst_detection_notices.moc"
