/*
 * Runs Program on a temporary folder of settings files, with test doubles for surroundings such as
 * the clock, prompts, shell and registry, while the walker and the remover are the platform's own.
 * Default files are written before a test, the test may replace or add some, and start() then
 * builds and loads the program. Countdowns are driven by calling the tick methods directly, so a
 * test decides how many ticks pass. Scans and agent passes end later, through the event loop, and
 * a signal spy waits for them. What happened is then read from the coordinator, the status box,
 * the countdown state and the stored files.
 */
#include "core/attention_sink.h"
#include "core/status_box.h"
#include "platform/linux/nofollow_file_remover.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/shell.h"
#include "program_fixture.h"
#include "registry/registry_scanner.h"
#include "scan/scan_procedure.h"
#include "support/event_deadline.h"
#include "support/fake_process_table.h"
#include "support/fake_registry_hives.h"
#include "ui/program.h"

#include <QSignalSpy>
#include <QTimer>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

// The program without its windows: the timers, the one coordinator of disk
// jobs and the order of the exit.
class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void timersFollowStartup();
    void coordinatorRunsOneJobAndTellsSkipsOnce_data();
    void coordinatorRunsOneJobAndTellsSkipsOnce();
    void scheduledScanDueWhileBusyIsSkippedAndRearmed();
    void scheduledScanRunsAndCountsFromItsEnd();
    void exitStoresThenUnloadsThenCloses();
    void switchingTheAgentStoresItsState();
    void locationScheduleRunsAtZero_data();
    void locationScheduleRunsAtZero();
    void agentPassesOneAtATimeAndKeepTicks();
    void registryScannerReadsRegBaseAndTheGivenRegistry();

private:
    void start();
    QStringList statusLines() const;
    QTimer *timer(const char16_t *name) const;

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<DefinitionDatabase> m_database;
    FakeDrives m_drives;
    ScriptedPrompts m_prompts;
    RecordingSoundOutput m_sound;
    FakeClock m_clock;
    NullShell m_shell;
    RecordingAttention m_attention;
    FakeProcessTable m_processes;
    PosixDirectoryWalker m_walker;
    brindle::test::FakeRegistryHives m_registry;
    NoFollowFileRemover m_remover;
    // Declared last and so destroyed first, ahead of the services that start() hands to it.
    std::unique_ptr<Program> m_program;
};

// QtTest calls this before each test function and each data row, on one and the same object. The
// values are chosen for the tests: the agent is off, the update countdown has 1200 ticks left and
// the scheduled scan only 2, so that two ticks make it due.
void TestProgram::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    writeDefinitions(*m_folder, 3);
    writeRegistryCodes(*m_folder, {});
    m_folder->write(QStringLiteral("realtime.txt"), "\"OFF\"\r\n");
    m_folder->write(QStringLiteral("audio.txt"), "\"ONTemp\"\r\n");
    m_folder->write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    m_folder->write(QStringLiteral("Autodatetime.txt"), "\"1200\"\r\n");
    m_folder->write(QStringLiteral("Autodatetype.txt"), "\"hour\"\r\n");
    m_folder->write(QStringLiteral("AutoScanStatus.txt"), "\"ON\"\r\n");
    m_folder->write(QStringLiteral("AutoScanType.txt"), "\"hour\"\r\n");
    m_folder->write(QStringLiteral("AutoScanTime.txt"), "\"2\"\r\n");
    m_folder->write(QStringLiteral("scanlist.txt"),
                    m_folder->makeFolder(QStringLiteral("tree")).toUtf8() + "\r\n");
    m_settings = std::make_unique<SettingsStore>(m_folder->path());
    m_database =
        std::make_unique<DefinitionDatabase>(m_folder->path(), QStringLiteral("pelltower9"));
    // This recorder is a plain member that outlives a single test, so messages from the test
    // before would otherwise still be in it.
    m_attention.messages.clear();
}

// The program has to go before the next init() replaces the folder, settings and database it was
// built on.
void TestProgram::cleanup()
{
    m_program.reset();
}

// Files written after init() but before this call still count, as the location schedule test
// relies on. A test must therefore put its own settings in place first.
void TestProgram::start()
{
    m_program = std::make_unique<Program>(
        ProgramServices{*m_settings, *m_database, m_drives, m_prompts, m_sound, m_clock, m_shell,
                        m_attention, m_processes, m_walker, m_registry, m_remover,
                        QStringLiteral("/"), m_folder->makeFolder(QStringLiteral("temp"))});
    m_program->load();
}

// Splitting at CR LF lets the callers count whole lines that are equal to a text, not places where
// the text merely occurs.
QStringList TestProgram::statusLines() const
{
    return m_program->scanStatusBox().text().split(QStringLiteral("\r\n"));
}

// The name has to match the timer's object name exactly: findChild gives null for an unknown one,
// and the callers use the result at once.
QTimer *TestProgram::timer(const char16_t *name) const
{
    return m_program->findChild<QTimer *>(QString::fromUtf16(name));
}

void TestProgram::timersFollowStartup()
{
    start();
    QVERIFY(!timer(u"realtimetimer")->isActive());
    QVERIFY(timer(u"TimerScheduleScan")->isActive());
    QVERIFY(timer(u"TimerAutoDate")->isActive());
    QVERIFY(!timer(u"Timer3")->isActive());
    QCOMPARE(timer(u"Timer3")->interval(), 10000);

    // The update countdown reaching zero asks for the update and counts again.
    QSignalSpy due(m_program.get(), &Program::autoUpdateDue);
    // Autodatetime.txt starts the countdown at 1200, so the last of these ticks is the one that
    // reaches zero and the signal is expected once.
    for (int tick = 0; tick < 1200; ++tick)
        m_program->tickAutoUpdate();
    QCOMPARE(due.count(), 1);
    QVERIFY(timer(u"TimerAutoDate")->isActive());
    // The period "hour" in Autodatetype.txt gives the new countdown: 60 x 60 = 3600.
    QCOMPARE(m_program->state().autoUpdate.countdown(), QStringLiteral("3600"));
}

// The "told" column says whether a refusal leaves a line in the status box. It does for the jobs
// that timers ask for, and not for the manual scan.
void TestProgram::coordinatorRunsOneJobAndTellsSkipsOnce_data()
{
    QTest::addColumn<DiskJob>("running");
    QTest::addColumn<DiskJob>("asked");
    QTest::addColumn<bool>("told");
    QTest::newRow("agent ticks during a manual scan")
        << DiskJob::ManualScan << DiskJob::AgentPass << true;
    QTest::newRow("schedule falls due during an agent pass")
        << DiskJob::AgentPass << DiskJob::ScheduledScan << true;
    QTest::newRow("location schedule during the removal search")
        << DiskJob::RemovalSearch << DiskJob::FileScheduleScan << true;
    QTest::newRow("Start Scan pressed during a scheduled scan")
        << DiskJob::ScheduledScan << DiskJob::ManualScan << false;
}

// Works on a coordinator and a status box of its own; no Program is started here.
void TestProgram::coordinatorRunsOneJobAndTellsSkipsOnce()
{
    QFETCH(DiskJob, running);
    QFETCH(DiskJob, asked);
    QFETCH(bool, told);
    StatusBox box;
    ScanCoordinator coordinator(box);
    QVERIFY(coordinator.begin(running));
    for (int tick = 0; tick < 60; ++tick) // a minute of ticks during one long job
        QVERIFY(!coordinator.begin(asked));
    const QString line = ScanCoordinator::skippedLine(asked);
    // Sixty refusals leave one line for a job that is told, and none for the manual scan.
    QCOMPARE(box.text().count(line), told ? 1 : 0);

    coordinator.end(asked); // only the job that holds the disks gives them back
    QVERIFY(coordinator.isBusy());
    coordinator.end(running);
    QVERIFY(!coordinator.isBusy());
    QVERIFY(coordinator.begin(asked));
    QVERIFY(!coordinator.begin(running));
    // A new running job tells its skips afresh.
    if (told) {
        coordinator.end(asked);
        QVERIFY(coordinator.begin(running));
        QVERIFY(!coordinator.begin(asked));
        // One line for the sixty refusals above and one for the refusal just made, after the
        // running job had begun anew.
        QCOMPARE(box.text().count(line), 2);
    }
}

void TestProgram::scheduledScanDueWhileBusyIsSkippedAndRearmed()
{
    start();
    // Taken by hand, with no real search behind it, so the coordinator stays busy until the test
    // ends.
    QVERIFY(m_program->coordinator().begin(DiskJob::RemovalSearch));
    m_program->tickScheduleScan(); // 2 -> 1
    m_program->tickScheduleScan(); // 1 -> 0: due
    QVERIFY(!m_program->scanProcedure().isRunning());
    QVERIFY(m_attention.messages.isEmpty());
    QCOMPARE(statusLines().count(ScanCoordinator::skippedLine(DiskJob::ScheduledScan)), 1);
    // The skipped scan is not kept waiting for the disks: the countdown goes from 0 back to a
    // whole hour.
    QCOMPARE(m_program->state().scanSchedule.countdown(), QStringLiteral("3600"));
    QVERIFY(timer(u"TimerScheduleScan")->isActive());
}

void TestProgram::scheduledScanRunsAndCountsFromItsEnd()
{
    start();
    QSignalSpy finished(&m_program->scanProcedure(), &ScanProcedure::finished);
    m_program->tickScheduleScan();
    m_program->tickScheduleScan();
    QCOMPARE(m_attention.messages, QStringList{QStringLiteral("A scheduled scan has begun.")});
    // The second tick only starts the scan. It still holds the disks here, which is why the manual
    // scan below is refused.
    QCOMPARE(m_program->coordinator().running(), DiskJob::ScheduledScan);
    QVERIFY(!m_program->startManualScan());
    // wait() notices only signals sent from now on, so the scan must finish through the event loop
    // and not inside the tick.
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QVERIFY(!m_program->coordinator().isBusy());
    QCOMPARE(m_program->state().scanSchedule.countdown(), QStringLiteral("3600"));
}

void TestProgram::exitStoresThenUnloadsThenCloses()
{
    start();
    // Moves the countdown off its loaded value, so that the number stored at exit can be told from
    // the one read at startup.
    m_program->tickAutoUpdate(); // 1200 -> 1199
    QStringList steps;
    // The handler runs inside the emit, so the files are read at the very moment of the unload
    // request. A failed comparison leaves only the lambda, but still fails the test.
    connect(m_program.get(), &Program::unloadRequested, this, [&] {
        // The program's own files are stored before the other windows unload.
        steps.append(QStringLiteral("unload"));
        QCOMPARE(m_folder->read(QStringLiteral("audio.txt")), QByteArray("\"OFFPerm\"\r\n"));
        // The stored countdown is added below the old line, while audio.txt above holds just its
        // new value.
        QCOMPARE(m_folder->read(QStringLiteral("Autodatetime.txt")),
                 QByteArray("\"1200\"\r\n\"1199\"\r\n"));
    });
    connect(m_program.get(), &Program::closeRequested, this,
            [&] { steps.append(QStringLiteral("close")); });
    m_program->ExitProgram();
    m_program->ExitProgram(); // a second request changes nothing
    QCOMPARE(steps, (QStringList{QStringLiteral("unload"), QStringLiteral("close")}));
    for (const char16_t *name :
         {u"realtimetimer", u"TimerScheduleScan", u"Timer4", u"TimerAutoDate"})
        QVERIFY(!timer(name)->isActive());
}

void TestProgram::switchingTheAgentStoresItsState()
{
    start();
    QSignalSpy switched(m_program.get(), &Program::activeAgentSwitched);
    m_program->switchActiveAgent(true);
    QVERIFY(timer(u"realtimetimer")->isActive());
    // Read straight after the call, with no event loop in between: the switch itself writes the
    // file, and replaces the old line.
    QCOMPARE(m_folder->read(QStringLiteral("realtime.txt")), QByteArray("\"ON\"\r\n"));
    m_program->switchActiveAgent(false);
    QVERIFY(!timer(u"realtimetimer")->isActive());
    QCOMPARE(m_folder->read(QStringLiteral("realtime.txt")), QByteArray("\"OFF\"\r\n"));
    QCOMPARE(switched.count(), 2);
}

void TestProgram::locationScheduleRunsAtZero_data()
{
    QTest::addColumn<QByteArray>("period");
    // The test only asks whether this is 0. The fifth tick itself comes from the "5" in
    // ScanTime.txt and the fixed loop in the test.
    QTest::addColumn<int>("ticksToScan"); // 0: never scans
    QTest::addColumn<QString>("countdownAfter");
    QTest::addColumn<bool>("runningAfter");
    // 24 x 3600 = 86400 seconds, and twice that for "2Day".
    QTest::newRow("Day") << QByteArray("Day") << 5 << u"86400"_s << true;
    QTest::newRow("2Day") << QByteArray("2Day") << 5 << u"172800"_s << true;
    // The period is matched with its case, so "day" is not "Day". The scan that was due still
    // runs, but there is no new countdown to load: it stays at 0 and the timer stays off.
    QTest::newRow("unknown period stops after its scan")
        << QByteArray("day") << 5 << u"0"_s << false;
    // The first tick still counts, 5 to 4, and then the timer stops. The test returns early for
    // this row, so its last column is not read.
    QTest::newRow("TurnOFF stops at the first tick")
        << QByteArray("TurnOFF") << 0 << u"4"_s << false;
}

void TestProgram::locationScheduleRunsAtZero()
{
    QFETCH(QByteArray, period);
    QFETCH(int, ticksToScan);
    QFETCH(QString, countdownAfter);
    QFETCH(bool, runningAfter);
    const QString location = m_folder->makeFolder(QStringLiteral("watched"));
    m_folder->write(QStringLiteral("watched/bad1.exe"), "x");
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"" + location.toUtf8() + "\"\r\n");
    m_folder->write(QStringLiteral("ScanTime.txt"), "\"5\"\r\n");
    m_folder->write(QStringLiteral("ScanStatus.txt"), "\"" + period + "\"\r\n");
    start();
    QVERIFY(timer(u"Timer4")->isActive());
    QSignalSpy finished(&m_program->scanProcedure(), &ScanProcedure::finished);

    // Four ticks take 5 down to 1, one short of the scan. The break keeps a stopped schedule from
    // being ticked further, which would change the 4 expected for "TurnOFF".
    for (int tick = 1; tick <= 4; ++tick) {
        m_program->tickFileSchedule();
        if (!timer(u"Timer4")->isActive())
            break;
    }
    QVERIFY(!m_program->coordinator().isBusy());
    if (ticksToScan == 0) {
        QVERIFY(!timer(u"Timer4")->isActive());
        QCOMPARE(m_program->state().fileSchedule.countdown(), countdownAfter);
        return;
    }
    m_program->tickFileSchedule(); // the fifth tick: zero
    QCOMPARE(m_program->coordinator().running(), DiskJob::FileScheduleScan);
    QVERIFY(!timer(u"Timer4")->isActive()); // stopped while its scan runs
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    const auto result = finished.first().first().value<ScanResult>();
    QCOMPARE(result.kind, ScanKind::FileSchedule);
    QVERIFY(result.alert);
    // The list closes with an "End of Search" entry after the real names, so one detection gives
    // two entries.
    QCOMPARE(m_program->scanProcedure().detectionList().names(),
             (QStringList{u"bad1.exe"_s, u"End of Search"_s}));
    // Checked after the scan has finished, since the timer is stopped while it runs and starts
    // again only for a known period.
    QCOMPARE(m_program->state().fileSchedule.countdown(), countdownAfter);
    QCOMPARE(timer(u"Timer4")->isActive(), runningAfter);
    QVERIFY(!m_program->coordinator().isBusy());
}

void TestProgram::agentPassesOneAtATimeAndKeepTicks()
{
    const QString location = m_folder->makeFolder(QStringLiteral("watched"));
    m_folder->write(QStringLiteral("watched/bad2.exe"), "x");
    m_folder->write(QStringLiteral("Scanlocation.txt"), "\"" + location.toUtf8() + "\"\r\n");
    start();
    QSignalSpy passes(m_program.get(), &Program::agentPassFinished);
    // realtime.txt says "OFF", so the agent's timer is idle and cannot add passes of its own while
    // the event loop runs below. A direct tick starts a pass all the same.
    m_program->tickActiveAgent();
    QCOMPARE(m_program->coordinator().running(), DiskJob::AgentPass);
    m_program->tickActiveAgent(); // a tick during the pass starts nothing and says nothing
    QVERIFY(passes.wait(brindle::test::deadlineMs()));
    QCOMPARE(passes.count(), 1);
    QCOMPARE(passes.first().first().toStringList(), QStringList{u"bad2.exe"_s});

    // A ticked row stays ticked: a pass adds rows and keeps the ticks.
    m_program->checkedProblems().rowChecked(u"bad2.exe"_s);
    m_program->tickActiveAgent();
    QVERIFY(passes.wait(brindle::test::deadlineMs()));
    // The signal carries the names of all rows so far, not just the new ones: the same file found
    // by two passes is listed twice.
    QCOMPARE(passes.last().first().toStringList(), (QStringList{u"bad2.exe"_s, u"bad2.exe"_s}));
    // The second row of the same name brings no tick with it.
    QCOMPARE(m_program->checkedProblems().names(), QStringList{u"bad2.exe"_s});

    // While another job holds the disks, a minute of ticks is told once.
    QVERIFY(m_program->coordinator().begin(DiskJob::RemovalSearch));
    for (int tick = 0; tick < 60; ++tick)
        m_program->tickActiveAgent();
    // A total of one also shows that the earlier tick, made during the agent's own pass, left no
    // such line.
    QCOMPARE(statusLines().count(ScanCoordinator::skippedLine(DiskJob::AgentPass)), 1);
    QCOMPARE(passes.count(), 2);
    QCOMPARE(statusLines().count(u"Scanning Sequence Interupted."_s), 0);
}

void TestProgram::registryScannerReadsRegBaseAndTheGivenRegistry()
{
    // Replaces the empty code list from init(), and has to come before start().
    writeRegistryCodes(*m_folder, {QStringLiteral("claria"), QStringLiteral("Zango")});
    m_registry.keys[RegistryHives::Root::LocalMachine] = {
        QStringLiteral("Software"), QStringLiteral("Claria"), QStringLiteral("Zango Toolbar")};
    start();
    RegistryScanner &scanner = m_program->registryScanner();
    scanner.Load();
    QCOMPARE(scanner.RegistryCodeList(),
             (QStringList{QStringLiteral("claria"), QStringLiteral("Zango")}));
    QSignalSpy finished(&scanner, &RegistryScanner::scanFinished);
    scanner.StartRegistryScan();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    // Keys are given in the registry's spelling. "claria" finds "Claria" whatever the case,
    // "Zango" finds "Zango Toolbar" as a part of the name, and "Software" matches neither code.
    QCOMPARE(scanner.results(),
             (QStringList{QStringLiteral("Claria"), QStringLiteral("Zango Toolbar")}));
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
