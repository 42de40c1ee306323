/*
 * Drives a whole Program without windows and checks its timers, its scans, how jobs share the
 * disks and the order of the exit. init() lays out a program folder and makes the settings, the
 * database and the coordinator over it; a test then changes files as it needs and calls start(),
 * which builds the Program from these parts and loads it. Ticks are mostly called directly instead
 * of waited for, and results are read from signal spies, the status box and the files in the
 * folder. cleanup() destroys the Program before the coordinator it points to, while the fakes live
 * on from test to test.
 */
#include "core/attention_sink.h"
#include "core/status_box.h"
#include "platform/linux/dbus/freedesktop_notifications.h"
#include "platform/linux/nofollow_file_remover.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/shell.h"
#include "program/program.h"
#include "program_parts.h"
#include "quarantine/quarantine_store.h"
#include "registry/registry_scanner.h"
#include "results/ignore_list_editor.h"
#include "results/quarantine_list.h"
#include "results/solution_options.h"
#include "scan/scan_engine.h"
#include "scan/scan_texts.h"
#include "support/event_deadline.h"
#include "support/fake_notification_server.h"
#include "support/fake_process_table.h"
#include "support/fake_registry_hives.h"
#include "support/private_bus.h"
#include "support/required_input.h"
#include "support/tree_builder.h"

#include <QHash>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

// The program without its windows: the timers, the one coordinator of disk
// jobs and the order of the exit.
class TestProgram : public QObject, ProgramParts<PosixDirectoryWalker> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void timersFollowStartup();
    void coordinatorRunsOneJobAndTellsHeldJobsOnce_data();
    void coordinatorRunsOneJobAndTellsHeldJobsOnce();
    void waitingJobsStartInTheOrderAsked();
    void scheduledScanDueWhileBusyWaitsForTheDisks();
    void scheduledScanRunsAndCountsFromItsEnd();
    void scheduledScanRefusedByAutoscanLeavesTheRefusal();
    void scheduleReadBackAfterItsWindowClosed();
    void exitStoresThenUnloadsThenCloses();
    void commandsAfterTheExitStartNoTimer_data();
    void commandsAfterTheExitStartNoTimer();
    void switchingTheAgentStoresItsState();
    void locationScheduleRunsAtZero_data();
    void locationScheduleRunsAtZero();
    void locationsThatAreNotUtf8_data();
    void locationsThatAreNotUtf8();
    void startScanWhileAnotherJobRunsIsRefusedAndTold();
    void agentPassesOneAtATimeAndKeepTicks();
    void aDayOfAgentPassesStaysBounded();
    void registryScannerReadsRegBaseAndTheGivenRegistry();
    void agentDetectionIsSeenOnThePrivateBus();
    void quarantineLetsOldItemsGoAtStartAndHourly();
    void restoreOffersTheIgnoreList_data();
    void restoreOffersTheIgnoreList();

    void neverScannedFoldersInThePassesAndTheRemoval();

private:
    // Called by each test itself and not by init(), so that files the test writes first are what
    // the Program loads.
    void start();
    QStringList statusLines() const;
    QTimer *timer(const char16_t *name) const;

    // Null unless a test sets it before start(). It is not owned, so what it points to must
    // outlive the Program.
    DesktopNotifications *m_notifications = nullptr;
    std::unique_ptr<Program> m_program;
};

// Qt Test runs this before every test function and every data row, so each begins with the same
// files: the agent off, the update countdown at 1200 and the scan schedule two ticks from falling
// due.
void TestProgram::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    // Makes bad0.exe, bad1.exe and bad2.exe the known names; files the tests plant must use one of
    // these to be detected.
    writeDefinitions(*m_folder, 3);
    writeRegistryCodes(*m_folder, {});
    // Stored as off, so that agent passes come only from the ticks a test makes itself.
    m_folder->write(QStringLiteral("realtime.txt"), "\"OFF\"\r\n");
    m_folder->write(QStringLiteral("audio.txt"), "\"ONTemp\"\r\n");
    m_folder->write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    m_folder->write(QStringLiteral("Autodatetime.txt"), "\"1200\"\r\n");
    m_folder->write(QStringLiteral("Autodatetype.txt"), "\"hour\"\r\n");
    m_folder->write(QStringLiteral("AutoScanStatus.txt"), "\"ON\"\r\n");
    m_folder->write(QStringLiteral("AutoScanType.txt"), "\"hour\"\r\n");
    m_folder->write(QStringLiteral("AutoScanTime.txt"), "\"2\"\r\n");
    // The scan list names a new, empty folder, so a manual or scheduled scan ends quickly and
    // finds nothing unless the test writes a list of its own.
    m_folder->write(QStringLiteral("scanlist.txt"),
                    m_folder->makeFolder(QStringLiteral("tree")).toUtf8() + "\r\n");
    m_settings = std::make_unique<SettingsStore>(m_folder->path());
    m_database =
        std::make_unique<DefinitionDatabase>(m_folder->path(), QStringLiteral("pelltower9"));
    // The fake is a member and still holds what an earlier test showed.
    m_attention.shown.clear();
    // The disks' coordinator the program shares: the tests hold the disks through it.
    m_diskJobs = std::make_unique<DiskJobCoordinator>();
}

void TestProgram::cleanup()
{
    m_program.reset();
    m_diskJobs.reset();
    // It may point to a local object of the test that has just ended.
    m_notifications = nullptr;
}

void TestProgram::start()
{
    // programServices() fills in the coordinator; the notifications are added here, and stay null
    // for a test that sets none.
    ProgramServices services = programServices();
    services.notifications = m_notifications;
    m_program = std::make_unique<Program>(services);
    m_program->load();
}

// Gives one entry per line, so that count() on the result matches whole lines. Counting in the
// text itself would also match inside longer lines.
QStringList TestProgram::statusLines() const
{
    return m_program->scanStatusBox().text().split(QStringLiteral("\r\n"));
}

// Looks among the Program's children by object name, so the names used in these tests must match
// the program's own; an unknown name gives null.
QTimer *TestProgram::timer(const char16_t *name) const
{
    return m_program->findChild<QTimer *>(QString::fromUtf16(name));
}

void TestProgram::timersFollowStartup()
{
    start();
    // These states follow the files from init(): the agent is stored OFF, the schedule and the
    // automatic update ON.
    QVERIFY(!timer(u"realtimetimer")->isActive());
    QVERIFY(timer(u"TimerScheduleScan")->isActive());
    QVERIFY(timer(u"TimerAutoDate")->isActive());
    QVERIFY(!timer(u"Timer3")->isActive());
    QCOMPARE(timer(u"Timer3")->interval(), 10000);

    // The update countdown reaching zero asks for the update and counts again.
    QSignalSpy due(m_program.get(), &Program::autoUpdateDue);
    // The stored count is 1200, so only the last of these ticks reaches zero. The stored type is
    // hour, so the count then begins again at 3600.
    for (int tick = 0; tick < 1200; ++tick)
        m_program->tickAutoUpdate();
    QCOMPARE(due.count(), 1);
    QVERIFY(timer(u"TimerAutoDate")->isActive());
    QCOMPARE(m_program->autoUpdate().countdown(), QStringLiteral("3600"));
}

void TestProgram::coordinatorRunsOneJobAndTellsHeldJobsOnce_data()
{
    using Outcome = DiskJobCoordinator::Outcome;
    // A job asked for while another runs either waits, as both schedules and the removal search
    // do, or is refused, as an agent tick and Start Scan are. The last column says whether the
    // coordinator writes a line about it.
    QTest::addColumn<DiskJob>("running");
    QTest::addColumn<DiskJob>("asked");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("told");
    QTest::newRow("agent ticks during a manual scan")
        << DiskJob::ManualScan << DiskJob::AgentPass << Outcome::Refused << true;
    QTest::newRow("schedule falls due during an agent pass")
        << DiskJob::AgentPass << DiskJob::ScheduledScan << Outcome::Waiting << true;
    QTest::newRow("location schedule during the removal search")
        << DiskJob::RemovalSearch << DiskJob::FileScheduleScan << Outcome::Waiting << true;
    QTest::newRow("Start Scan pressed during a scheduled scan")
        << DiskJob::ScheduledScan << DiskJob::ManualScan << Outcome::Refused << true;
    // The removal window says itself that its search waits.
    QTest::newRow("removal search during a location-schedule scan")
        << DiskJob::FileScheduleScan << DiskJob::RemovalSearch << Outcome::Waiting << false;
}

void TestProgram::coordinatorRunsOneJobAndTellsHeldJobsOnce()
{
    using Outcome = DiskJobCoordinator::Outcome;
    QFETCH(DiskJob, running);
    QFETCH(DiskJob, asked);
    QFETCH(Outcome, outcome);
    QFETCH(bool, told);
    StatusBox box;
    DiskJobCoordinator coordinator;
    // The coordinator writes its lines about held jobs into this box, which is declared first and
    // so outlives it.
    coordinator.tellIn(box);
    int askedRuns = 0;
    QCOMPARE(coordinator.request(running, {}), Outcome::Started);
    for (int tick = 0; tick < 60; ++tick) // a minute of ticks during one long job
        QCOMPARE(coordinator.request(asked, [&askedRuns] { ++askedRuns; }), outcome);
    // However often the job was asked for, its line stands in the box once, or not at all for the
    // removal search.
    const QString line = DiskJobCoordinator::heldBackLine(asked);
    QCOMPARE(box.text().count(line), told ? 1 : 0);
    QCOMPARE(askedRuns, 0);
    // A refused job leaves nothing behind, while a waiting one is remembered.
    QCOMPARE(coordinator.isWaiting(asked), outcome == Outcome::Waiting);

    coordinator.end(asked); // only the job that holds the disks gives them back
    QCOMPARE(coordinator.running(), running);
    // A waiting job starts inside this call: its run is counted right below, with no event loop in
    // between. Sixty requests give one run.
    coordinator.end(running);
    // A job that waits starts, once, as soon as the disks are free.
    if (outcome == Outcome::Waiting) {
        QCOMPARE(askedRuns, 1);
        QCOMPARE(coordinator.running(), asked);
        coordinator.end(asked);
    }
    QVERIFY(!coordinator.isBusy());
    // The roles are swapped now: the asked job holds the disks and the earlier one is kept out,
    // whether refused or waiting.
    QCOMPARE(coordinator.request(asked, {}), Outcome::Started);
    QVERIFY(coordinator.request(running, {}) != Outcome::Started);
    // A new running job tells its held jobs afresh.
    if (told) {
        // Drops a wait the swapped request may have left. In the row that begins with the removal
        // search, that search now waits behind the location scan; left waiting, it would start at
        // end(asked), and the request after that could not be answered with Started.
        coordinator.withdrawAll();
        coordinator.end(asked);
        QCOMPARE(coordinator.request(running, {}), Outcome::Started);
        QVERIFY(coordinator.request(asked, {}) != Outcome::Started);
        // One line from each of the two times the job was held back.
        QCOMPARE(box.text().count(line), 2);
    }
}

void TestProgram::waitingJobsStartInTheOrderAsked()
{
    StatusBox box;
    DiskJobCoordinator coordinator;
    coordinator.tellIn(box);
    QList<DiskJob> ran;
    // Makes the start function for one job. The list is captured by reference, but the job by
    // value, because the loop variable is gone by the time a waiting job starts.
    const auto record = [&ran](DiskJob job) { return [&ran, job] { ran.append(job); }; };
    QCOMPARE(coordinator.request(DiskJob::ManualScan, {}), DiskJobCoordinator::Outcome::Started);
    // The location scan is asked for twice, and the repeat takes no second place: the order is
    // location, removal, scheduled.
    for (DiskJob job : {DiskJob::FileScheduleScan, DiskJob::RemovalSearch, DiskJob::ScheduledScan,
                        DiskJob::FileScheduleScan})
        coordinator.request(job, record(job));
    coordinator.withdraw(DiskJob::RemovalSearch); // its window closed
    coordinator.end(DiskJob::ManualScan);
    // Each end() starts one job only, so the scheduled scan is not here yet.
    QCOMPARE(ran, QList<DiskJob>{DiskJob::FileScheduleScan});
    coordinator.end(DiskJob::FileScheduleScan);
    // The withdrawn removal search is passed over, and the scheduled scan follows at once.
    QCOMPARE(ran, (QList<DiskJob>{DiskJob::FileScheduleScan, DiskJob::ScheduledScan}));
    coordinator.end(DiskJob::ScheduledScan);
    // Nothing is left to start, so the repeated request for the location scan was not kept as a
    // second run.
    QVERIFY(!coordinator.isBusy());
}

// The schedule falls due while the removal search holds the disks: the scan
// waits, says so once, and starts by itself when the search gives the disks
// back; its next period counts from the end of that scan.
void TestProgram::scheduledScanDueWhileBusyWaitsForTheDisks()
{
    start();
    DiskJobCoordinator &diskJobs = *m_diskJobs;
    QCOMPARE(diskJobs.request(DiskJob::RemovalSearch, {}), DiskJobCoordinator::Outcome::Started);
    m_program->tickScheduleScan(); // 2 -> 1
    m_program->tickScheduleScan(); // 1 -> 0: due
    for (int tick = 0; tick < 5; ++tick)
        m_program->tickScheduleScan(); // stopped, but a stray tick must not ask again
    QVERIFY(!m_program->scanEngine().isRunning());
    // The notice that a scan has begun belongs to its start, so none is shown while it only waits.
    QVERIFY(m_attention.shown.isEmpty());
    QCOMPARE(statusLines().count(DiskJobCoordinator::heldBackLine(DiskJob::ScheduledScan)), 1);
    QVERIFY(diskJobs.isWaiting(DiskJob::ScheduledScan));
    // The timer stands still from zero until the scan is over, so that a second period cannot run
    // out while the first scan waits.
    QVERIFY(!timer(u"TimerScheduleScan")->isActive());

    // Made before the disks are given back, because end() starts the waiting scan at once.
    QSignalSpy finished(&m_program->scanEngine(), &ScanEngine::finished);
    diskJobs.end(DiskJob::RemovalSearch);
    QCOMPARE(diskJobs.running(), DiskJob::ScheduledScan);
    QCOMPARE(m_attention.shown, QStringList{QStringLiteral("A scheduled scan has begun.")});
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(finished.first().first().value<ScanResult>().job, DiskJob::ScheduledScan);
    QVERIFY(!diskJobs.isBusy());
    // The stored type is hour, so the new period is 3600, and it is there once the scan has
    // finished.
    QCOMPARE(m_program->scanSchedule().countdown(), QStringLiteral("3600"));
    QVERIFY(timer(u"TimerScheduleScan")->isActive());
}

void TestProgram::scheduledScanRunsAndCountsFromItsEnd()
{
    start();
    QSignalSpy finished(&m_program->scanEngine(), &ScanEngine::finished);
    // The stored count of 2 needs two ticks. The disks are free, so the scan starts within the
    // second one, without waiting.
    m_program->tickScheduleScan();
    m_program->tickScheduleScan();
    QCOMPARE(m_attention.shown, QStringList{QStringLiteral("A scheduled scan has begun.")});
    QCOMPARE(m_program->diskJobs().running(), DiskJob::ScheduledScan);
    // The scheduled scan holds the disks, so Start Scan is refused and no second scan runs beside
    // it.
    QVERIFY(!m_program->startManualScan());
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(!m_program->diskJobs().isBusy());
    QCOMPARE(m_program->scanSchedule().countdown(), QStringLiteral("3600"));
}

// With autoscan engaged the scheduled scan says it has begun, and the scan's
// own refusal then replaces that notice.
void TestProgram::scheduledScanRefusedByAutoscanLeavesTheRefusal()
{
    m_folder->write(QStringLiteral("Autoscan.txt"), "\"ON\"\r\n");
    start();
    QSignalSpy finished(&m_program->scanEngine(), &ScanEngine::finished);
    m_program->tickScheduleScan();
    m_program->tickScheduleScan();
    // A refused scan may finish inside the tick. wait() would then sit until the deadline for a
    // second signal, so the count is looked at first.
    QVERIFY(finished.count() == 1 || finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(m_attention.shown, (QStringList{QStringLiteral("A scheduled scan has begun."),
                                             scan_texts::autoscanRefusal()}));
}

// The schedule window's closing writes its three files; when it is made again
// its creation steps read them back, as at start-up.
void TestProgram::scheduleReadBackAfterItsWindowClosed()
{
    start();
    m_program->deactivateSchedule();
    // Two texts tell the steps apart: switching the schedule off shows this one, and reading a
    // stored OFF back shows "Timer is OFF" further down.
    QCOMPARE(m_program->scanSchedule().countdown(), QStringLiteral("Timer Is Currently OFF"));
    m_program->closeScheduleWindow();
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanStatus.txt")), QByteArray("\"OFF\"\r\n"));
    // The countdown's text is stored as it is shown, so the file holds words here and not a
    // number. Reading it back must cope with that.
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanTime.txt")),
             QByteArray("\"Timer Is Currently OFF\"\r\n"));
    // With the schedule off, no period is stored either.
    QCOMPARE(m_folder->read(QStringLiteral("AutoScanType.txt")), QByteArray("\"\"\r\n"));
    m_program->prepareScheduleWindow();
    QCOMPARE(m_program->scanSchedule().countdown(), QStringLiteral("Timer is OFF"));
    QVERIFY(m_program->scanSchedule().statusText().startsWith(
        QStringLiteral("Scheduled Scanning Is Currently Disabled. You Can Activate It By Clicking "
                       "When You Want The Program To Scan.")));
    QVERIFY(!timer(u"TimerScheduleScan")->isActive());
    m_program->prepareScheduleWindow(); // made once after each close only
    QCOMPARE(m_program->scanSchedule().countdown(), QStringLiteral("Timer is OFF"));
}

void TestProgram::exitStoresThenUnloadsThenCloses()
{
    start();
    m_program->tickAutoUpdate(); // 1200 -> 1199
    QStringList steps;
    // Sender and receiver share a thread, so this runs inside exitProgram() and reads the files at
    // the very moment of the signal. Checked after the call, they would not show which came first.
    connect(m_program.get(), &Program::unloadRequested, this, [&] {
        // The program's own files are stored before the other windows unload.
        steps.append(QStringLiteral("unload"));
        QCOMPARE(m_folder->read(QStringLiteral("audio.txt")), QByteArray("\"OFFPerm\"\r\n"));
        // The exit adds a line to this file and does not replace it: the 1200 written by init()
        // stays, and the 1199 left after one tick follows.
        QCOMPARE(m_folder->read(QStringLiteral("Autodatetime.txt")),
                 QByteArray("\"1200\"\r\n\"1199\"\r\n"));
    });
    connect(m_program.get(), &Program::closeRequested, this,
            [&] { steps.append(QStringLiteral("close")); });
    m_program->exitProgram();
    m_program->exitProgram(); // a second request changes nothing
    // Each step appears once although the exit was asked for twice.
    QCOMPARE(steps, (QStringList{QStringLiteral("unload"), QStringLiteral("close")}));
    for (const char16_t *name :
         {u"realtimetimer", u"TimerScheduleScan", u"Timer4", u"TimerAutoDate"})
        QVERIFY(!timer(name)->isActive());
}

// The windows unloaded at exit run their closing steps, and a late event (the
// automatic-update window activated as another closes) can still reach the
// program: no timer may start again once the exit has stopped them.
void TestProgram::commandsAfterTheExitStartNoTimer_data()
{
    QTest::addColumn<QString>("command");
    // These names are the keys of the command table in the test. A name without an entry there
    // would give an empty function, and calling that throws.
    for (const char *command : {"switch agent on", "activate update window", "exit update window",
                                "choose update interval", "choose schedule period",
                                "schedule window made again", "turn Firewall on"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestProgram::commandsAfterTheExitStartNoTimer()
{
    QFETCH(QString, command);
    const QHash<QString, std::function<void(Program &)>> commands{
        {u"switch agent on"_s, [](Program &program) { program.switchActiveAgent(true); }},
        {u"activate update window"_s, [](Program &program) { program.activateAutoUpdateWindow(); }},
        {u"exit update window"_s, [](Program &program) { program.exitAutoUpdateWindow(); }},
        {u"choose update interval"_s,
         [](Program &program) { program.chooseUpdateInterval(Period::Hour); }},
        {u"choose schedule period"_s,
         [](Program &program) { program.chooseSchedulePeriod(Period::Hour); }},
        {u"schedule window made again"_s,
         [](Program &program) {
             // Closed first, because the window's creation steps run once after each close;
             // without it the second call might do nothing and the row would prove nothing.
             program.closeScheduleWindow();
             program.prepareScheduleWindow();
         }},
        {u"turn Firewall on"_s, [](Program &program) { program.turnFirewallOn(); }},
    };
    start();
    // start() sets the schedule and update timers running and the exit stops them. Only then does
    // the command run, so a timer found active was started by the command.
    m_program->exitProgram();
    commands.value(command)(*m_program);
    for (const char16_t *name :
         {u"realtimetimer", u"TimerScheduleScan", u"Timer4", u"TimerAutoDate", u"Timer3"})
        QVERIFY2(!timer(name)->isActive(), qPrintable(QString::fromUtf16(name)));
}

void TestProgram::switchingTheAgentStoresItsState()
{
    start();
    QSignalSpy switched(m_program.get(), &Program::activeAgentSwitched);
    m_program->switchActiveAgent(true);
    QVERIFY(timer(u"realtimetimer")->isActive());
    // The state is written at the switch itself and does not wait for the exit.
    QCOMPARE(m_folder->read(QStringLiteral("realtime.txt")), QByteArray("\"ON\"\r\n"));
    m_program->switchActiveAgent(false);
    QVERIFY(!timer(u"realtimetimer")->isActive());
    QCOMPARE(m_folder->read(QStringLiteral("realtime.txt")), QByteArray("\"OFF\"\r\n"));
    // One signal for each switch, on and off.
    QCOMPARE(switched.count(), 2);
}

void TestProgram::locationScheduleRunsAtZero_data()
{
    QTest::addColumn<QByteArray>("period");
    QTest::addColumn<int>("ticksToScan"); // 0: never scans
    QTest::addColumn<QString>("countdownAfter");
    QTest::addColumn<bool>("runningAfter");
    QTest::addColumn<bool>("disksBusy"); // another job holds the disks when it falls due
    // Periods are matched to the letter. Day starts the count again at 86400 and 2Day at twice
    // that, while day in small letters is unknown: its scan still runs, but the count stays at 0
    // and the timer stopped.
    QTest::newRow("Day") << QByteArray("Day") << 5 << u"86400"_s << true << false;
    QTest::newRow("2Day") << QByteArray("2Day") << 5 << u"172800"_s << true << false;
    QTest::newRow("unknown period stops after its scan")
        << QByteArray("day") << 5 << u"0"_s << false << false;
    // The stored 5 is counted down once, to 4, before the timer stops, so 4 is what remains.
    QTest::newRow("TurnOFF stops at the first tick")
        << QByteArray("TurnOFF") << 0 << u"4"_s << false << false;
    QTest::newRow("due while the disks are busy: waits, then runs")
        << QByteArray("Day") << 5 << u"86400"_s << true << true;
}

void TestProgram::locationScheduleRunsAtZero()
{
    QFETCH(QByteArray, period);
    QFETCH(int, ticksToScan);
    QFETCH(QString, countdownAfter);
    QFETCH(bool, runningAfter);
    QFETCH(bool, disksBusy);
    const QString location = m_folder->makeFolder(QStringLiteral("watched"));
    m_folder->write(QStringLiteral("watched/bad1.exe"), "x");
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"" + location.toUtf8() + "\"\r\n");
    // The count, the location and the period are all written before start(), which loads them.
    m_folder->write(QStringLiteral("ScanTime.txt"), "\"5\"\r\n");
    m_folder->write(QStringLiteral("ScanStatus.txt"), "\"" + period + "\"\r\n");
    start();
    QVERIFY(timer(u"Timer4")->isActive());
    QSignalSpy finished(&m_program->scanEngine(), &ScanEngine::finished);

    // Four ticks take the count from 5 to 1. Under TurnOFF the first tick stops the timer and the
    // loop ends there.
    for (int tick = 1; tick <= 4; ++tick) {
        m_program->tickFileSchedule();
        if (!timer(u"Timer4")->isActive())
            break;
    }
    DiskJobCoordinator &diskJobs = *m_diskJobs;
    // No scan may have begun before the count reaches zero.
    QVERIFY(!diskJobs.isBusy());
    if (ticksToScan == 0) {
        QVERIFY(!timer(u"Timer4")->isActive());
        QCOMPARE(m_program->fileSchedule().countdown(), countdownAfter);
        return;
    }
    // The disks are taken only now, so that it is the tick to zero that finds them busy.
    if (disksBusy)
        QCOMPARE(diskJobs.request(DiskJob::RemovalSearch, {}),
                 DiskJobCoordinator::Outcome::Started);
    m_program->tickFileSchedule();          // the fifth tick: zero
    QVERIFY(!timer(u"Timer4")->isActive()); // stopped while its scan waits and runs
    if (disksBusy) {
        QVERIFY(diskJobs.isWaiting(DiskJob::FileScheduleScan));
        QCOMPARE(statusLines().count(DiskJobCoordinator::heldBackLine(DiskJob::FileScheduleScan)),
                 1);
        // Gives the disks back, which starts the waiting scan. From here on both ways run alike.
        diskJobs.end(DiskJob::RemovalSearch);
    }
    QCOMPARE(diskJobs.running(), DiskJob::FileScheduleScan);
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    const auto result = finished.first().first().value<ScanResult>();
    QCOMPARE(result.job, DiskJob::FileScheduleScan);
    QVERIFY(result.alert);
    // names() gives the found file and then a closing line of its own, so one detection makes two
    // entries.
    QCOMPARE(m_program->scanEngine().detectionList().names(),
             (QStringList{u"bad1.exe"_s, u"End of Search"_s}));
    // The scan is over, so a known period has set its new count and started the timer again, while
    // the unknown one has left both as they were at zero.
    QCOMPARE(m_program->fileSchedule().countdown(), countdownAfter);
    QCOMPARE(timer(u"Timer4")->isActive(), runningAfter);
    QVERIFY(!diskJobs.isBusy());
}

void TestProgram::locationsThatAreNotUtf8_data()
{
    QTest::addColumn<bool>("byTheAgent"); // else the scan list's manual scan
    QTest::newRow("the scan list") << false;
    QTest::newRow("the Active Agent's location") << true;
}

// A folder whose name is not UTF-8, stored in scanlist.txt or
// Scanlocation.txt, is scanned by its bytes, and the scan list is saved back
// byte for byte.
void TestProgram::locationsThatAreNotUtf8()
{
    QFETCH(bool, byTheAgent);
    // The bytes ff and fe occur in no valid UTF-8, so this name would not survive a trip through
    // QString. That is why the folder and the file are made with system calls on the raw bytes.
    const QByteArray folder = QFile::encodeName(m_folder->path()) + "/d\xff\xfe";
    const QByteArray file = folder + "/bad1.exe";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // Runs on the early return of a failed check as well. The file goes first, because rmdir()
    // takes only an empty folder.
    const auto removeFolder = qScopeGuard([&] {
        ::unlink(file.constData());
        ::rmdir(folder.constData());
    });
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QByteArray scanList = folder + "\r\n";
    // Only one of the two files names the folder, so the detection shows that this very setting
    // carried the bytes. Scanlocation.txt holds its line in quotes, the scan list holds it bare.
    if (byTheAgent)
        m_folder->write(u"Scanlocation.txt"_s, '"' + folder + "\"\r\n");
    else
        m_folder->write(u"scanlist.txt"_s, scanList);
    start();
    QSignalSpy finished(&m_program->scanEngine(), &ScanEngine::finished);
    if (byTheAgent)
        m_program->tickActiveAgent();
    else
        QVERIFY(m_program->startManualScan());
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    const QList<Detection> &found = m_program->scanEngine().detectionList().entries();
    QCOMPARE(found.size(), 1);
    // Compared as bytes: a path that had passed through text would hold replacement characters in
    // place of ff and fe.
    QCOMPARE(found.first().found.rawPath, file);
    if (!byTheAgent) {
        QVERIFY(m_program->saveScanList());
        // Only the beginning is compared, since the point is that this line comes back with its
        // bytes unchanged.
        QVERIFY(m_folder->read(u"scanlist.txt"_s).startsWith(scanList));
    }
}

void TestProgram::startScanWhileAnotherJobRunsIsRefusedAndTold()
{
    start();
    // Takes the disks in the coordinator alone; no scan runs behind it, so isRunning() below can
    // only tell of the refused one.
    QCOMPARE(m_diskJobs->request(DiskJob::FileScheduleScan, {}),
             DiskJobCoordinator::Outcome::Started);
    QVERIFY(!m_program->startManualScan());
    QVERIFY(!m_program->startManualScan());
    // Two refusals during the same job are told in one line.
    QCOMPARE(statusLines().count(u"Scan not started: another scan is running."_s), 1);
    QVERIFY(!m_program->scanEngine().isRunning());
    m_diskJobs->end(DiskJob::FileScheduleScan);
    QVERIFY(!m_program->diskJobs().isBusy()); // a refused scan does not start later

    QSignalSpy finished(&m_program->scanEngine(), &ScanEngine::finished);
    QVERIFY(m_program->startManualScan());
    QVERIFY(finished.count() == 1 || finished.wait(brindle::test::deadlineMs()));
}

void TestProgram::agentPassesOneAtATimeAndKeepTicks()
{
    const QString location = m_folder->makeFolder(QStringLiteral("watched"));
    m_folder->write(QStringLiteral("watched/bad2.exe"), "x");
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"" + location.toUtf8() + "\"\r\n");
    start();
    QSignalSpy passes(m_program.get(), &Program::agentPassFinished);
    m_program->tickActiveAgent();
    QCOMPARE(m_program->diskJobs().running(), DiskJob::AgentPass);
    m_program->tickActiveAgent(); // a tick during the pass starts nothing and says nothing
    // The tick in the middle must not have queued a second pass, so one signal is all that comes.
    QVERIFY(passes.wait(brindle::test::deadlineMs()));
    QCOMPARE(passes.count(), 1);
    QCOMPARE(passes.first().first().toStringList(), QStringList{u"bad2.exe"_s});

    // A ticked row stays ticked: a pass adds rows for new files only and
    // keeps the ticks.
    m_program->checkReportRow(0, true);
    m_program->tickActiveAgent();
    QVERIFY(passes.wait(brindle::test::deadlineMs()));
    // The signal lists all that the pass found, known or not, so the second pass names the file
    // again although the report keeps its one row.
    QCOMPARE(passes.last().first().toStringList(), (QStringList{u"bad2.exe"_s}));
    QCOMPARE(m_program->report().checkedNames(), QStringList{u"bad2.exe"_s});
    QVERIFY(m_program->report().isChecked(0));
    // Every report row is offered to the ignore window's last results.
    QCOMPARE(m_program->ignoreList().lastResultEntries(),
             (QStringList{u"bad2.exe"_s, u"bad2.exe"_s, u"bad2.exe"_s}));

    // While another job holds the disks, a minute of ticks is told once.
    QCOMPARE(m_diskJobs->request(DiskJob::RemovalSearch, {}), DiskJobCoordinator::Outcome::Started);
    for (int tick = 0; tick < 60; ++tick)
        m_program->tickActiveAgent();
    QCOMPARE(statusLines().count(DiskJobCoordinator::heldBackLine(DiskJob::AgentPass)), 1);
    // Still the two passes from before: none of the sixty ticks started another.
    QCOMPARE(passes.count(), 2);
    QCOMPARE(statusLines().count(u"Scanning Sequence Interupted."_s), 0);
}

// The program's list of folders never scanned keeps them out of the agent's
// passes and of the removal's search alike.
void TestProgram::neverScannedFoldersInThePassesAndTheRemoval()
{
    QTemporaryDir drive; // outside the program folder, which the removal never lists
    QVERIFY(drive.isValid());
    const TreeBuilder tree(drive.path());
    tree.file("bad2.exe", "x");
    tree.file("vm/bad2.exe", "x");
    tree.file("vm/deep/bad2.exe", "x");
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"" + tree.rawRoot() + "\"\r\n");
    // Only vm is listed, and that must cover everything below it, vm/deep included.
    m_folder->write(QStringLiteral("NeverScanned.txt"), tree.rawRoot() + "/vm\r\n");
    // The fixture's drive is the whole disk; with this root the removal's search stays inside the
    // small tree.
    m_drives.roots = {drive.path()};
    start();
    QSignalSpy passes(m_program.get(), &Program::agentPassFinished);
    m_program->tickActiveAgent();
    QVERIFY(passes.wait(brindle::test::deadlineMs()));
    // Three files carry a known name, and only the one outside vm may become a row.
    QCOMPARE(m_program->report().rowCount(), 1);
    QCOMPARE(m_program->report().row(0).found.rawPath, tree.rawRoot() + "/bad2.exe");

    const RemovalSession &removal = m_program->removal();
    m_program->checkReportRow(0, true);
    QSignalSpy searched(&removal, &RemovalSession::searchFinished);
    m_program->searchInstances();
    QVERIFY(searched.count() == 1 || searched.wait(brindle::test::deadlineMs()));
    // The removal's search walks the tree for itself and must leave out the same two files.
    QCOMPARE(removal.instanceModel().stringList(), QStringList{drive.path() + u"/bad2.exe"_s});
}

// An agent left on over a detected file: the report holds its one row, the
// ignore window's last results stop repeating it at their bound,
// the process table is read once a pass, and a file found after the bound is
// still reported.
void TestProgram::aDayOfAgentPassesStaysBounded()
{
    const QString location = m_folder->makeFolder(QStringLiteral("watched"));
    m_folder->write(QStringLiteral("watched/bad2.exe"), "x");
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"" + location.toUtf8() + "\"\r\n");
    // No scheduled scan comes between the passes, however long they take.
    m_folder->write(QStringLiteral("AutoScanTime.txt"), "\"86400\"\r\n");
    // Two processes, so each pass should add one read and two entries to the counters.
    m_processes.running = {{1, u"init"_s}, {2, u"editor"_s}};
    // The fake counts on from earlier tests, so both counters begin again here, before anything is
    // started.
    m_processes.reads = 0;
    m_processes.entriesRead = 0;
    start();
    QSignalSpy passes(m_program.get(), &Program::agentPassFinished);
    const auto pass = [&] {
        // Taken before the tick, because a pass that ends within it would leave wait() waiting for
        // the next signal.
        const qsizetype before = passes.count();
        m_program->tickActiveAgent();
        QVERIFY(passes.count() > before || passes.wait(brindle::test::deadlineMs()));
    };
    // Twenty passes more than the report's row bound, so that adding a row at each pass would be
    // sure to run into it.
    const int passCount = ReportModel::kRowBound + 20;
    // A failed check inside the lambda returns from the lambda only. Without the second condition
    // a stuck program would wait out the deadline at every pass.
    for (int i = 0; i < passCount && !QTest::currentTestFailed(); ++i)
        pass();
    // One row for the one file, from the first pass on: nothing to hold back.
    QCOMPARE(m_program->report().rowCount(), 1);
    QCOMPARE(statusLines().count(ReportModel::repeatsHeldBackLine()), 0);
    // Only repeated entries are held back; the line with the count is still written at every pass.
    QCOMPARE(statusLines().count(u"Number of Detected Files Found: 1"_s), passCount);
    QCOMPARE(m_processes.reads, passCount);
    // Two entries a pass: the table is not gone through once for each file or each definition.
    QCOMPARE(m_processes.entriesRead, 2 * passCount);
    QCOMPARE(m_program->ignoreList().lastResultEntries().size(),
             IgnoreListEditor::kLastResultsBound);

    m_folder->write(QStringLiteral("watched/new/bad1.exe"), "x");
    pass();
    QCOMPARE(m_program->report().rowCount(), 2);
    QCOMPARE(m_program->report().fileNames().last(), u"bad1.exe"_s);
    QCOMPARE(statusLines().count(u"Number of Detected Files Found: 2"_s), 1);
    // The list was at its bound, yet it grows by one: the repeats of bad2.exe are kept out, while
    // a name it does not hold yet still gets in.
    QCOMPARE(m_program->ignoreList().lastResultEntries().size(),
             IgnoreListEditor::kLastResultsBound + 1);
    QCOMPARE(m_program->ignoreList().lastResultEntries().last(), u"bad1.exe"_s);
}

void TestProgram::registryScannerReadsRegBaseAndTheGivenRegistry()
{
    // Takes the place of the empty table from init(), and must be there before the scanner loads
    // its codes.
    writeRegistryCodes(*m_folder, {QStringLiteral("claria"), QStringLiteral("Zango")});
    m_registry.keys[RegistryHives::Root::LocalMachine] = {
        QStringLiteral("Software"), QStringLiteral("Claria"), QStringLiteral("Zango Toolbar")};
    start();
    m_program->loadRegistryScanner();
    const RegistryScanner &scanner = m_program->registryScanner();
    QCOMPARE(scanner.registryCodeList(),
             (QStringList{QStringLiteral("claria"), QStringLiteral("Zango")}));
    QSignalSpy finished(&scanner, &RegistryScanner::scanFinished);
    m_program->startRegistryScan();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    // The results are key names and not codes. Letter case does not matter, a key may hold more
    // text than the code, and a key without any of the codes is left out.
    QCOMPARE(scanner.results(),
             (QStringList{QStringLiteral("Claria"), QStringLiteral("Zango Toolbar")}));
}

void TestProgram::agentDetectionIsSeenOnThePrivateBus()
{
    if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
        BRINDLE_SKIP_UNLESS_CI("dbus-daemon is not installed");
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    // The server is on the bus before the program's side connects, and it offers actions and body,
    // both of which are checked below.
    FakeNotificationServer server(bus.connect(u"desktop"_s), {u"actions"_s, u"body"_s});
    FreedesktopNotifications notifications(bus.connect(u"program"_s));
    m_notifications = &notifications;
    const QString watched = m_folder->makeFolder(u"watched"_s);
    m_folder->write(u"Scanlocation.txt"_s, "\"" + watched.toUtf8() + "\"\r\n");
    start();
    QSignalSpy passes(m_program.get(), &Program::agentPassFinished);

    // A pass that finds nothing shows nothing.
    m_program->tickActiveAgent();
    // This pass must be over before the file is written, or it might find the file itself.
    QVERIFY(waitForSignals(passes, 1));
    // A pass that finds a file shows a notice: the first the server gets.
    m_folder->write(u"watched/bad2.exe"_s, "x");
    m_program->tickActiveAgent();
    QVERIFY(waitForSignals(passes, 2));
    // The notice crosses the bus in its own time, so its arrival is waited for apart from the end
    // of the pass.
    QVERIFY(server.waitForNotices(1));
    QCOMPARE(server.received().size(), 1);
    const FakeNotificationServer::Received &notice = server.received().first();
    QCOMPARE(notice.summary, u"Brindle found 1 problem"_s);
    QCOMPARE(notice.body, u"The Active Agent found "_s + watched + u"/bad2.exe."_s);
    // Actions are sent as pairs of key and label; default is the key for a click on the notice
    // itself.
    QCOMPARE(notice.actions, (QStringList{u"default"_s, u"Show Scan Results"_s}));
    // The report and the status box are told as before.
    QCOMPARE(m_program->report().fileNames(), QStringList{u"bad2.exe"_s});
    QVERIFY(statusLines().contains(u"Number of Detected Files Found: 1"_s));
    m_program.reset(); // before the notifications it was given
}

namespace {

// Keeps a new file in the program folder's quarantine; its ID.
QString keepInQuarantine(const TempProgramFolder &folder, const QString &name)
{
    // When a step here fails the ID is empty, which is what the callers check for first.
    const QString path = folder.makeFolder(QStringLiteral("removed")) + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("bad") != 3)
        return {};
    // Closing writes the buffered bytes out before the file is handed to the store.
    file.close();
    struct stat status {};
    // The store is given the device and inode numbers beside the path, which name this very file
    // and not just its place. lstat() does not follow a link.
    lstat(QFile::encodeName(path).constData(), &status);
    QuarantineStore store(folder.filePath(QuarantineStore::folderName()));
    if (!store.open())
        return {};
    return store.keep({QFile::encodeName(path), quint64(status.st_dev), quint64(status.st_ino)}, {})
        .id;
}

QStringList quarantineIds(const TempProgramFolder &folder)
{
    // Opens the folder anew, so the answer is what lies on the disk and not what the Program
    // remembers. A store that does not open gives an empty list too.
    QuarantineStore store(folder.filePath(QuarantineStore::folderName()));
    QStringList ids;
    if (store.open()) {
        for (const QuarantineRecord &record : store.items())
            ids.append(record.id);
    }
    return ids;
}

} // namespace

// The days setting holds at the start and, for a program that runs for
// weeks, at the hourly look of its own timer, on the program's clock.
void TestProgram::quarantineLetsOldItemsGoAtStartAndHourly()
{
    // The fake clock lives on after this test, so it is set back on every way out, failed checks
    // included.
    const auto restoreClock = qScopeGuard([this, was = m_clock.now()] { m_clock.set(was); });
    m_folder->write(QStringLiteral("QuarantineDays.txt"), "\"30\"\r\n");
    const QString old = keepInQuarantine(*m_folder, QStringLiteral("old.exe"));
    QVERIFY(!old.isEmpty());
    // keepInQuarantine() gives its store no clock, so the program's clock is set from the real
    // time: 31 days on, an item kept now is past its 30 days.
    const QDateTime keptAt = QDateTime::currentDateTimeUtc();
    m_clock.set(keptAt.addDays(31));
    start();
    // No tick was made, so the start alone has let the item go.
    QCOMPARE(quarantineIds(*m_folder), QStringList());

    const QString recent = keepInQuarantine(*m_folder, QStringLiteral("recent.exe"));
    QVERIFY(!recent.isEmpty());
    QVERIFY(timer(u"QuarantineUpkeep")->isActive());
    QCOMPARE(timer(u"QuarantineUpkeep")->interval(), 3600 * 1000);
    // 29 days lie within the limit and 31 beyond it. Moving the clock removes nothing by itself;
    // each time it is the tick that makes the program look.
    m_clock.set(QDateTime::currentDateTimeUtc().addDays(29));
    m_program->tickQuarantineUpkeep();
    QCOMPARE(quarantineIds(*m_folder), QStringList{recent});
    m_clock.set(QDateTime::currentDateTimeUtc().addDays(31));
    m_program->tickQuarantineUpkeep();
    QCOMPARE(quarantineIds(*m_folder), QStringList());
    // The list the Program shows has to follow the store.
    QCOMPARE(m_program->quarantineList().rowCount(), 0);
}

void TestProgram::restoreOffersTheIgnoreList_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("taken") << true;
    QTest::newRow("declined") << false;
}

// Once the restore's line is out, the program asks whether the restored file
// goes on the ignore list; taken, its name ends the list and the ignore
// window opens to store it.
void TestProgram::restoreOffersTheIgnoreList()
{
    QFETCH(bool, accepted);
    QVERIFY(!keepInQuarantine(*m_folder, QStringLiteral("given-back.exe")).isEmpty());
    start();
    m_program->refreshQuarantine();
    QCOMPARE(m_program->quarantineList().rowCount(), 1);
    QSignalSpy ignoreWindow(&m_program->solutionOptions(), &SolutionOptions::ignoreWindowRequested);
    m_prompts.shown.clear();
    // The answer is laid ready beforehand, because the question comes later, from the event loop.
    m_prompts.yesNoAnswers.enqueue(accepted);
    QVERIFY(m_program->restoreFromQuarantine(0).startsWith(QStringLiteral("Restored to ")));
    QVERIFY(m_prompts.shown.isEmpty()); // not in the middle of the restore
    // Keeps the event loop turning until the question has been asked.
    BRINDLE_TRY_COMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown.first().text,
             QStringLiteral("Add given-back.exe to the ignore list, so that the next scan does "
                            "not report it again?"));
    const QStringList entries = m_program->ignoreList().ignoreEntries();
    // The row's answer is also the expected result: declined, the name stays off the list and no
    // window is asked for.
    QCOMPARE(entries.contains(QStringLiteral("given-back.exe")), accepted);
    QCOMPARE(ignoreWindow.count(), accepted ? 1 : 0);
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
