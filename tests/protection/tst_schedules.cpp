/*
 * Checks the countdown arithmetic, the two scan schedules and the active agent's state against the
 * small text files they load from. Most tests are driven by rows: a row's bytes are written into a
 * fresh temporary folder, a SettingsStore is opened on it, the object under test loads from that
 * store, and its state is compared with the row. No folder or schedule outlives its test or row,
 * so the order of the rows does not matter. Time passes only through calls to tick(), one per
 * second, so no test waits on a clock.
 */
#include "core/settings_store.h"
#include "protection/active_agent_state.h"
#include "protection/countdown_text.h"
#include "protection/file_schedule.h"
#include "protection/scan_schedule.h"
#include "support/temp_program_folder.h"

#include <QtTest>

using namespace brindle;
using brindle::test::TempProgramFolder;

class TestSchedules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countdownMinusOne_data();
    void countdownMinusOne();
    void scanScheduleInitialise_data();
    void scanScheduleInitialise();
    void scanScheduleCountsToScanAndRearms();
    void scanScheduleDeactivateAndSave();
    void scanScheduleLabelPrecedence_data();
    void scanScheduleLabelPrecedence();
    void fileSchedule_data();
    void fileSchedule();
    void fileScheduleMarks_data();
    void fileScheduleMarks();
    void activeAgentState_data();
    void activeAgentState();
};

// Countdowns are kept as text, so each row gives the text before and after one step. Nothing stops
// at zero: 0 goes to -1 and then on to -2.
void TestSchedules::countdownMinusOne_data()
{
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("next");
    QTest::newRow("seconds") << "3600"
                             << "3599";
    QTest::newRow("one reaches zero") << "1"
                                      << "0";
    QTest::newRow("zero goes negative") << "0"
                                        << "-1";
    QTest::newRow("negative keeps falling") << "-1"
                                            << "-2";
    // Text without a leading number reads as 0, so one step gives -1.
    QTest::newRow("words count as zero") << "Timer is OFF"
                                         << "-1";
    QTest::newRow("empty counts as zero") << ""
                                          << "-1";
    // The leading blank is skipped, 12 is read and the letters are dropped, giving 12 - 1 = 11.
    QTest::newRow("leading number only") << " 12abc"
                                         << "11";
    // Forty nines would not fit in 64 bits. The value used is eighteen nines, and one less than
    // that ends in 8.
    QTest::newRow("huge text does not overflow") << QString(40, u'9') << "999999999999999998";
}

void TestSchedules::countdownMinusOne()
{
    QFETCH(QString, countdown);
    QFETCH(QString, next);
    // The namespace is needed: inside this method the plain name would find the test method
    // itself, not the function under test.
    QCOMPARE(brindle::countdownMinusOne(countdown), next);
}

// The first three columns are the raw bytes of the files, with their quotes and line ends; the
// last four are what the schedule shows after reading them. The final status can differ from the
// stored one.
void TestSchedules::scanScheduleInitialise_data()
{
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("statusTextStart");

    QTest::newRow("nothing stored")
        << QByteArray() << QByteArray() << QByteArray() << "Timer is OFF"
        << "" << false << "Acheduled Scanning Is Currently Disabled.";
    // A known period outweighs the stored status: "hour" with a stored OFF ends as ON with the
    // timer running.
    QTest::newRow("period turns status on")
        << QByteArray("\"1200\"\r\n") << QByteArray("\"hour\"\r\n") << QByteArray("\"OFF\"\r\n")
        << "1200"
        << "ON" << true << "Scheduled Scanning Is Currently Enabled.";
    // The time file holds a longer text than the countdown shows: "Timer Is Currently OFF" is read
    // back as "Timer is OFF".
    QTest::newRow("after deactivation")
        << QByteArray("\"Timer Is Currently OFF\"\r\n") << QByteArray("\"\"\r\n")
        << QByteArray("\"OFF\"\r\n") << "Timer is OFF"
        << "OFF" << false
        << "Scheduled Scanning Is Currently Disabled. You Can Activate It By Clicking When";
    QTest::newRow("countdown at -1")
        << QByteArray("\"-1\"\r\n") << QByteArray("\"day\"\r\n") << QByteArray() << "-1"
        << "ON" << true << "Scheduled Scanning Is Currently Disabled.";
    // Periods are matched by exact letters here, so "Hour" is not "hour". The stored ON is kept,
    // but the timer does not start.
    QTest::newRow("unknown period stays off")
        << QByteArray("\"50\"\r\n") << QByteArray("\"Hour\"\r\n") << QByteArray("\"ON\"\r\n")
        << "50"
        << "ON" << false << "";
}

void TestSchedules::scanScheduleInitialise()
{
    QFETCH(QByteArray, time);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, status);
    TempProgramFolder folder;
    folder.write(QStringLiteral("AutoScanTime.txt"), time);
    folder.write(QStringLiteral("AutoScanType.txt"), type);
    folder.write(QStringLiteral("AutoScanStatus.txt"), status);
    SettingsStore settings(folder.path());

    ScanSchedule schedule;
    schedule.initialise(settings);
    QTEST(schedule.countdown(), "countdown");
    QTEST(schedule.status().text(), "finalStatus");
    QTEST(schedule.timerRunning(), "running");
    QFETCH(QString, statusTextStart);
    // An empty expectation needs its own branch, because every string starts with an empty one and
    // the check below would pass for any text.
    if (statusTextStart.isEmpty())
        QVERIFY2(schedule.statusText().isEmpty(), qPrintable(schedule.statusText()));
    else
        QVERIFY2(schedule.statusText().startsWith(statusTextStart),
                 qPrintable(schedule.statusText()));
}

// Follows one whole hour: the period sets 3600, the scan falls due at 0, the timer stops there,
// and only rearm() sets the countdown back to 3600.
void TestSchedules::scanScheduleCountsToScanAndRearms()
{
    ScanSchedule schedule;
    schedule.choosePeriod(Period::Hour);
    QCOMPARE(schedule.countdown(), QStringLiteral("3600"));
    QCOMPARE(schedule.tick(), ScanSchedule::Tick::Counting);
    QCOMPARE(schedule.countdown(), QStringLiteral("3599"));
    // One tick has already been taken, so these 3598 bring the countdown from 3599 to 1; the next
    // tick, the 3600th, is the one that makes the scan due.
    for (int i = 0; i < 3598; ++i)
        QCOMPARE(schedule.tick(), ScanSchedule::Tick::Counting);
    QCOMPARE(schedule.tick(), ScanSchedule::Tick::ScanDue);
    QCOMPARE(schedule.countdown(), QStringLiteral("0"));
    QVERIFY(!schedule.timerRunning());
    schedule.rearm();
    QCOMPARE(schedule.countdown(), QStringLiteral("3600"));
    QVERIFY(schedule.timerRunning());
}

// Checks that a deactivated schedule survives a save and a reload: the chosen week is gone from
// the type file, which holds only a pair of quotes.
void TestSchedules::scanScheduleDeactivateAndSave()
{
    TempProgramFolder folder;
    SettingsStore settings(folder.path());
    ScanSchedule schedule;
    schedule.choosePeriod(Period::Week);
    schedule.deactivate();
    // This label, shown right after deactivating, is worded differently from the OFF label that
    // startupLabelText() gives after a load.
    QCOMPARE(schedule.labelText(),
             QStringLiteral("Auto Scan OFF: Click here to change scan auto scan settings."));
    schedule.save(settings);
    QCOMPARE(folder.read(QStringLiteral("AutoScanStatus.txt")), QByteArray("\"OFF\"\r\n"));
    QCOMPARE(folder.read(QStringLiteral("AutoScanTime.txt")),
             QByteArray("\"Timer Is Currently OFF\"\r\n"));
    QCOMPARE(folder.read(QStringLiteral("AutoScanType.txt")), QByteArray("\"\"\r\n"));

    // A new object on the same store can know only what save() wrote, so these checks cover the
    // files and not leftover memory.
    ScanSchedule reopened;
    reopened.initialise(settings);
    QCOMPARE(reopened.countdown(), QStringLiteral("Timer is OFF"));
    QVERIFY(reopened.statusText().startsWith(QStringLiteral(
        "Scheduled Scanning Is Currently Disabled. You Can Activate It By Clicking When")));
    QVERIFY(!reopened.timerRunning());
}

// A known period decides the label whatever the status says, even with no status stored. Without
// one the label is OFF. Quotes around the stored period make no difference, as the bare "hour"
// shows.
void TestSchedules::scanScheduleLabelPrecedence_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("label");
    const QString off =
        QStringLiteral("Auto Scan Is Currently OFF: Click here to change scan auto scan settings.");
    QTest::newRow("2day")
        << QByteArray("\"2day\"") << QByteArray()
        << "Auto Scan Every Two Days: Click here to change scan auto scan settings.";
    QTest::newRow("Week") << QByteArray("\"Week\"") << QByteArray("\"ON\"")
                          << "Auto Scan Every Week: Click here to change scan auto scan settings.";
    QTest::newRow("hour") << QByteArray("hour") << QByteArray()
                          << "Auto Scan Every Hour: Click here to change scan auto scan settings.";
    QTest::newRow("no period, status OFF") << QByteArray() << QByteArray("\"OFF\"") << off;
    QTest::newRow("nothing at all") << QByteArray() << QByteArray() << off;
    QTest::newRow("letter case matters") << QByteArray("\"DAY\"") << QByteArray() << off;
}

void TestSchedules::scanScheduleLabelPrecedence()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, status);
    TempProgramFolder folder;
    // No time file is written, so the label has to come from the type and the status alone.
    folder.write(QStringLiteral("AutoScanType.txt"), type);
    folder.write(QStringLiteral("AutoScanStatus.txt"), status);
    SettingsStore settings(folder.path());
    ScanSchedule schedule;
    schedule.initialise(settings);
    QTEST(schedule.startupLabelText(), "label");
}

void TestSchedules::fileSchedule_data()
{
    QTest::addColumn<QByteArray>("scanTime");
    QTest::addColumn<QByteArray>("scanStatus");
    QTest::addColumn<bool>("startsRunning");
    QTest::addColumn<int>("ticksUntilScan"); // -1: never within 10 ticks
    // Compared only when a scan falls due, so the rows with -1 leave it empty without testing
    // anything.
    QTest::addColumn<QString>("afterScan");
    QTest::addColumn<bool>("runningAfterTenTicks");

    QTest::newRow("OFF never starts")
        << QByteArray("\"OFF\"") << QByteArray("\"Day\"") << false << -1 << "" << false;
    // The scan comes at the fifth tick and the countdown is set to 24 * 60 * 60 = 86400, so the
    // remaining five ticks find the timer still running.
    QTest::newRow("5 seconds then a day")
        << QByteArray("\"5\"") << QByteArray("\"Day\"") << true << 5 << "86400" << true;
    // Loading starts the timer whatever the period is; the first tick sees TurnOFF and stops it,
    // long before the 50 seconds are over.
    QTest::newRow("TurnOFF stops at first tick")
        << QByteArray("\"50\"") << QByteArray("\"TurnOFF\"") << true << -1 << "" << false;
    // "Month" is not a period that can be set again, so after the scan at tick 3 the countdown
    // stays at 0 and the timer stops.
    QTest::newRow("other period stops after its scan")
        << QByteArray("3") << QByteArray("\"Month\"") << true << 3 << "0" << false;
    QTest::newRow("empty countdown never reaches zero")
        << QByteArray() << QByteArray("\"Week\"") << true << -1 << "" << true;
}

void TestSchedules::fileSchedule()
{
    QFETCH(QByteArray, scanTime);
    QFETCH(QByteArray, scanStatus);
    QFETCH(int, ticksUntilScan);
    TempProgramFolder folder;
    folder.write(QStringLiteral("ScanTime.txt"), scanTime);
    folder.write(QStringLiteral("ScanStatus.txt"), scanStatus);
    SettingsStore settings(folder.path());
    FileSchedule schedule;
    schedule.load(settings);
    QTEST(schedule.timerRunning(), "startsRunning");

    int scanAt = -1;
    // Ten ticks are the upper limit; the loop ends sooner when the timer stops, so a stopped
    // schedule is not ticked again.
    for (int tick = 1; tick <= 10 && schedule.timerRunning(); ++tick) {
        if (schedule.tick() == FileSchedule::Tick::ScanDue) {
            scanAt = tick;
            // Has to follow a due scan: it either sets the countdown for the next period or leaves
            // the timer stopped.
            schedule.finishDueScan();
            QTEST(schedule.countdown(), "afterScan");
        }
    }
    QCOMPARE(scanAt, ticksUntilScan);
    QTEST(schedule.timerRunning(), "runningAfterTenTicks");
}

// The marks stand in a fixed order: week, day, two days, off. At most one is selected, and "day"
// in small letters selects none because the letters must match exactly.
void TestSchedules::fileScheduleMarks_data()
{
    QTest::addColumn<QByteArray>("scanStatus");
    QTest::addColumn<QStringList>("marks");
    const QString on = QStringLiteral("Selected");
    const QString off = QStringLiteral("Not Selected");
    QTest::newRow("TurnOFF") << QByteArray("\"TurnOFF\"") << QStringList{off, off, off, on};
    QTest::newRow("Week") << QByteArray("\"Week\"") << QStringList{on, off, off, off};
    QTest::newRow("Day") << QByteArray("\"Day\"") << QStringList{off, on, off, off};
    QTest::newRow("2Day") << QByteArray("\"2Day\"") << QStringList{off, off, on, off};
    QTest::newRow("other") << QByteArray("\"day\"") << QStringList{off, off, off, off};
}

void TestSchedules::fileScheduleMarks()
{
    QFETCH(QByteArray, scanStatus);
    TempProgramFolder folder;
    folder.write(QStringLiteral("ScanStatus.txt"), scanStatus);
    SettingsStore settings(folder.path());
    FileSchedule schedule;
    schedule.load(settings);
    QTEST(schedule.periodMarks(), "marks");
}

void TestSchedules::activeAgentState_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("console");
    QTest::newRow("empty file runs") << QByteArray() << true << ""
                                     << "ON";
    // A stored ON is not shown as it stands but replaced by the running status line; other stored
    // texts in these rows pass through unchanged.
    QTest::newRow("ON") << QByteArray("\"ON\"\r\n") << true << ActiveAgentState::runningStatusLine()
                        << "ON";
    QTest::newRow("OFF") << QByteArray("\"OFF\"\r\n") << false << "OFF"
                         << "OFF";
    // Anything but a capital OFF counts as running, so "off" shows in the status line while the
    // console says ON.
    QTest::newRow("only exactly OFF stops it") << QByteArray("\"off\"\r\n") << true << "off"
                                               << "ON";
}

void TestSchedules::activeAgentState()
{
    QFETCH(QByteArray, stored);
    TempProgramFolder folder;
    folder.write(QStringLiteral("realtime.txt"), stored);
    SettingsStore settings(folder.path());
    ActiveAgentState agent;
    agent.load(settings);
    QTEST(agent.running(), "running");
    QTEST(agent.statusLine(), "statusLine");
    QTEST(agent.consoleStatus(), "console");
}

QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
