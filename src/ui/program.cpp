/*
 * Wires the scan engine, the schedules, the firewall poll and the settings together and runs them
 * from timers. The constructor builds the parts with their timers idle; load() then reads the
 * state and decides which timers run. A scan started here first claims the disks from the
 * coordinator and notes its kind in m_scanJob; onScanFinished() gives the disks back and, for a
 * schedule, begins the next period. The schedules' own state decides whether their timers run, so
 * each change to a schedule is followed by setTimerRunning(). ExitProgram() stops the work, stores
 * what must be kept and then asks the windows to close.
 */
#include "ui/program.h"

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "core/sound_options.h"
#include "core/status_log.h"
#include "definitions/definition_database.h"
#include "firewall/connection_blocker.h"
#include "registry/registry_scanner.h"
#include "scan/scan_procedure.h"
#include "update/definition_updater.h"

#include <QNetworkAccessManager>

#include <QTimer>

namespace brindle {

namespace {

// Starting a running QTimer restarts its interval; a tick must not be delayed
// by setting a timer to the state it already has.
void setTimerRunning(QTimer *timer, bool running)
{
    if (running && !timer->isActive())
        timer->start();
    else if (!running)
        timer->stop();
}

} // namespace

namespace {

// A table without connections, for a program given no TCP table.
class NoConnections final : public TcpTable {
public:
    // An empty reading and a deletion that reports the row as gone let the blocker work as usual
    // with nothing to list or cut off.
    Read read() override { return {}; }
    Deletion deleteRow(const TcpRow &) override { return {Deletion::Outcome::Gone, {}}; }
    bool mayDeleteRows() const override { return false; }
};

} // namespace

// The sound cue and the coordinator are given m_soundMode and m_scanStatusBox, so the class must
// go on declaring those two before them: members are built in declaration order.
Program::Program(ProgramServices services, QObject *parent)
    : QObject(parent), m_services(services),
      m_soundCue(services.soundOutput, services.settings.programFolder(), m_soundMode),
      m_coordinator(m_scanStatusBox), m_blacklists(services.settings.programFolder())
{
    m_statusLog = std::make_unique<StatusLog>(services.prompts, services.clock, m_scanStatusBox);
    m_soundOptions = std::make_unique<SoundOptions>(services.settings, m_soundMode);
    m_scanProcedure = std::make_unique<ScanProcedure>(ScanProcedure::Services{
        services.settings, m_scanStatusBox, m_soundCue, services.attention, services.database,
        services.processes, services.walker, services.clock, services.tempFolder});
    const DefinitionDatabase &database = services.database;
    m_registryScanner = std::make_unique<RegistryScanner>(
        services.registryHives, services.prompts, [&database](QStringList &codes, QString *error) {
            return database.loadRegistryCodeList(codes, error);
        });
    // The kind tested is the one the engine reports, not m_scanJob. Scheduled scans also go
    // through the engine's startManualScan().
    connect(m_scanProcedure.get(), &ScanProcedure::started, this, [this](ScanKind kind) {
        if (kind == ScanKind::Manual)
            m_checkedProblems.clear();
    });
    m_network = std::make_unique<QNetworkAccessManager>();
    m_definitionUpdater = std::make_unique<DefinitionUpdater>(
        DefinitionUpdater::Services{services.settings, m_scanStatusBox, m_soundCue,
                                    services.prompts, *m_network, services.database});
    connect(m_scanProcedure.get(), &ScanProcedure::finished, this, &Program::onScanFinished);
    connect(&m_services.settings, &SettingsStore::writeFailed, this,
            &Program::tellAboutWriteFailure);
    // The timers come first because the blocker's pollEnabledChanged handler uses m_firewallTimer.
    buildTimers();
    buildConnectionBlocker();
}

// Defined here, where the classes that the header only forward-declares are complete, as
// unique_ptr needs in order to delete them.
Program::~Program() = default;

void Program::buildConnectionBlocker()
{
    // The blocker needs a table to refer to, so a null pointer is replaced by the empty one.
    // m_noConnections is declared before m_blocker and is therefore destroyed after it.
    TcpTable *table = m_services.tcpTable;
    if (!table) {
        m_noConnections = std::make_unique<NoConnections>();
        table = m_noConnections.get();
    }
    // The table is read on a worker thread: a machine with thousands of
    // connections takes longer to list than the window may wait.
    m_blocker = std::make_unique<ConnectionBlocker>(ConnectionBlocker::Services{
        *table, m_blacklists, m_firewallStatusBox, m_services.prompts, m_soundCue, m_services.clock,
        QLocale::system(), true, m_services.firewallHelper});
    connect(m_blocker.get(), &ConnectionBlocker::pollEnabledChanged, this,
            [this](bool enabled) { setTimerRunning(m_firewallTimer, enabled); });
}

void Program::tickFirewall()
{
    m_blocker->BlockerPoll();
}

void Program::buildTimers()
{
    // Makes a timer owned by this object but does not start it; the decision to run it is taken
    // elsewhere.
    auto makeTimer = [this](const char16_t *name, int intervalMs, void (Program::*tick)()) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromUtf16(name));
        timer->setInterval(intervalMs);
        if (tick)
            connect(timer, &QTimer::timeout, this, tick);
        return timer;
    };
    m_realtimeTimer = makeTimer(u"realtimetimer", 1000, &Program::tickActiveAgent);
    m_scheduleScanTimer = makeTimer(u"TimerScheduleScan", 1000, &Program::tickScheduleScan);
    m_fileScheduleTimer = makeTimer(u"Timer4", 1000, &Program::tickFileSchedule);
    m_autoUpdateTimer = makeTimer(u"TimerAutoDate", 1000, &Program::tickAutoUpdate);
    m_firewallTimer =
        makeTimer(u"Timer3", ConnectionBlocker::kPollIntervalMs, &Program::tickFirewall);
}

void Program::load()
{
    m_state = runStartup(StartupServices{m_services.settings, m_services.database,
                                         m_services.drives, m_scanStatusBox, m_firewallStatusBox,
                                         m_soundMode, m_soundCue, m_services.systemRoot});
    // The engine and the blocker receive their start-up state before any timer is started, so the
    // first tick finds them ready.
    m_scanProcedure->setDefinitionList(m_state.definitionList);
    m_scanProcedure->setAutoscanStatus(m_state.autoscanStatus);
    m_blocker->StartUp();
    applyTimerDecisions();
}

void Program::applyTimerDecisions()
{
    setTimerRunning(m_realtimeTimer, m_state.activeAgent.running());
    setTimerRunning(m_scheduleScanTimer, m_state.scanSchedule.timerRunning());
    setTimerRunning(m_fileScheduleTimer, m_state.fileSchedule.timerRunning());
    setTimerRunning(m_autoUpdateTimer, m_state.autoUpdate.timerRunning());
    // The firewall poll is left off here whatever went before; from then on it follows the
    // blocker's pollEnabledChanged.
    m_firewallTimer->stop();
}

// ---------------------------------------------------------------- scans

bool Program::startManualScan()
{
    return startScanOver(m_state.scanList, DiskJob::ManualScan);
}

bool Program::startScanOver(const QStringList &locations, DiskJob job)
{
    // A refused claim leaves m_scanJob alone, since it still describes the scan that is running.
    if (!m_coordinator.begin(job))
        return false;
    // Set first: a scan with nothing to search ends before the start returns.
    m_scanJob = job;
    // When the engine declines, no finish can be counted on to release the disks, so both the
    // noted kind and the claim are undone here.
    if (!m_scanProcedure->startManualScan(locations)) {
        m_scanJob.reset();
        m_coordinator.end(job);
        return false;
    }
    return true;
}

void Program::onScanFinished(const ScanResult &)
{
    // Emptied before anything else happens, so a scan started by a listener below can note its own
    // kind without having it wiped. A finish with no noted kind did not come from a start in this
    // class and is ignored.
    const std::optional<DiskJob> job = std::exchange(m_scanJob, std::nullopt);
    if (!job)
        return;
    // Released before the signals go out, so that their listeners find the disks free.
    m_coordinator.end(*job);
    // A schedule counts its next period from the end of its scan.
    switch (*job) {
    case DiskJob::ScheduledScan:
        m_state.scanSchedule.rearm();
        setTimerRunning(m_scheduleScanTimer, m_state.scanSchedule.timerRunning());
        Q_EMIT scanScheduleChanged();
        break;
    case DiskJob::FileScheduleScan:
        finishFileSchedulePeriod();
        break;
    case DiskJob::AgentPass:
        Q_EMIT agentPassFinished(reportFileNames());
        break;
    case DiskJob::ManualScan:
    case DiskJob::RemovalSearch:
        break;
    }
}

QStringList Program::reportFileNames() const
{
    QStringList names;
    for (const ProblemDetail &row : m_scanProcedure->reportRows())
        names.append(row.fileName);
    return names;
}

void Program::stopScan()
{
    // The claim on the disks is not released here; that happens in onScanFinished(), when the
    // engine reports the end.
    m_scanProcedure->stop();
}

void Program::clearStopRequest()
{
    m_scanProcedure->clearStopRequest();
}

void Program::saveStatusLog()
{
    m_statusLog->Save();
}

void Program::tellAboutWriteFailure(const QString &filePath, const QString &reason)
{
    m_scanStatusBox.AppendAndScroll(QStringLiteral("Could not save ") + filePath +
                                    QStringLiteral(": ") + reason);
}

// ---------------------------------------------------------------- timers

void Program::tickScheduleScan()
{
    if (m_state.scanSchedule.tick() == ScanSchedule::Tick::ScanDue) {
        // After a successful start the schedule is rearmed by onScanFinished() instead, so the
        // length of the scan is not taken out of the next period.
        if (startScanOver(m_state.scanList, DiskJob::ScheduledScan))
            m_services.attention.ShowAttention(QStringLiteral("A scheduled scan has begun."));
        else
            m_state.scanSchedule.rearm(); // skipped, and told once; the next period counts on
    }
    setTimerRunning(m_scheduleScanTimer, m_state.scanSchedule.timerRunning());
    Q_EMIT scanScheduleChanged();
}

void Program::tickFileSchedule()
{
    if (m_state.fileSchedule.tick() == FileSchedule::Tick::ScanDue) {
        // The timer has stopped; it starts again when the scan is over.
        if (!m_coordinator.begin(DiskJob::FileScheduleScan)) {
            finishFileSchedulePeriod(); // skipped, and told once
            return;
        }
        m_scanJob = DiskJob::FileScheduleScan;
        m_scanProcedure->startFileScheduleScan(m_state.defaultScanLocation);
    }
    // The state is read after the start, so if the scan has already ended within that call, the
    // timer keeps running for the new period.
    setTimerRunning(m_fileScheduleTimer, m_state.fileSchedule.timerRunning());
}

// Closes the period both for a scan that ended and for one that was skipped; without it the
// schedule would stay at its due scan.
void Program::finishFileSchedulePeriod()
{
    m_state.fileSchedule.finishDueScan();
    setTimerRunning(m_fileScheduleTimer, m_state.fileSchedule.timerRunning());
}

void Program::tickAutoUpdate()
{
    if (m_state.autoUpdate.tick() == AutoUpdateSchedule::Tick::UpdateDue) {
        // Stopped while the update starts, then counting the full interval again.
        setTimerRunning(m_autoUpdateTimer, false);
        // Directly connected slots run inside this emit, so the countdown is rearmed only after
        // they return.
        Q_EMIT autoUpdateDue();
        m_state.autoUpdate.rearm();
    }
    setTimerRunning(m_autoUpdateTimer, m_state.autoUpdate.timerRunning());
    Q_EMIT autoUpdateChanged();
}

void Program::tickActiveAgent()
{
    // Sent on every tick, including those that start no pass.
    Q_EMIT activeAgentTicked();
    // The next pass starts at the first tick after the last one ended.
    if (m_coordinator.running() == DiskJob::AgentPass)
        return;
    if (!m_coordinator.begin(DiskJob::AgentPass))
        return; // another scan runs: skipped, and told once
    m_scanJob = DiskJob::AgentPass;
    m_scanProcedure->startAgentPass(agentLocation());
}

QString Program::agentLocation() const
{
    // Read afresh for every pass: a file without a value keeps the last location.
    QString location = m_scanProcedure->currentLocation();
    m_services.settings.readValueInto(QStringLiteral("Scanlocation.txt"), location);
    // An empty location, with neither a stored value nor an earlier one to use, becomes the system
    // root.
    return location.isEmpty() ? m_services.systemRoot : location;
}

// Switching off ends the ticks, so no new pass begins, but a pass under way is not stopped here.
// The signal comes last, when the timer and the stored setting already match the new state.
void Program::switchActiveAgent(bool on)
{
    m_state.activeAgent.switchTo(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    setTimerRunning(m_realtimeTimer, on);
    m_state.activeAgent.store(m_services.settings);
    Q_EMIT activeAgentSwitched(on);
}

// Takes effect at once but writes nothing; storeScanSchedule() does the saving.
void Program::applyScheduleChange()
{
    setTimerRunning(m_scheduleScanTimer, m_state.scanSchedule.timerRunning());
    Q_EMIT autoScanLineChanged(m_state.scanSchedule.labelText());
}

void Program::storeScanSchedule()
{
    m_state.scanSchedule.save(m_services.settings);
}

void Program::storeAutoUpdateSchedule()
{
    m_state.autoUpdate.save(m_services.settings);
}

void Program::applyAutoUpdateChange()
{
    setTimerRunning(m_autoUpdateTimer, m_state.autoUpdate.timerRunning());
    Q_EMIT autoUpdateChanged();
}

// ---------------------------------------------------------------- exit

void Program::ExitProgram()
{
    // A listener to the closing signals may call this again while they are being handled; the
    // flag, set before any other step, makes that call do nothing.
    if (m_exiting)
        return;
    m_exiting = true;
    if (m_scanProcedure->isRunning())
        m_scanProcedure->stop();
    // Comes after the stop: a finish delivered during stop() may restart a schedule's timer
    // through onScanFinished(), and this loop halts it again.
    for (QTimer *timer : {m_realtimeTimer, m_scheduleScanTimer, m_fileScheduleTimer,
                          m_autoUpdateTimer, m_firewallTimer})
        timer->stop();
    // Stored before the signals, while the windows have not yet been asked to unload.
    m_soundOptions->storeAtExit();
    m_state.autoUpdate.appendCountdown(m_services.settings);
    Q_EMIT unloadRequested();
    Q_EMIT closeRequested();
}

} // namespace brindle
