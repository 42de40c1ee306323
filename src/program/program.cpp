/*
 * Builds the parts of the running program, connects them and passes the user's commands on to
 * them. A manual scan is asked of m_diskJobs, which runs the callback that starts the engine; the
 * engine's jobDone signal then leads to the handler in connectScans(), which restores the scope,
 * lets the schedules count and gives the disks back. The constructor builds and connects, and
 * load() must follow it to hand the stored settings to the engine, the scan list and the timers.
 * The flags m_scanningChosenPaths and m_exiting carry state between these steps. exitProgram()
 * ends the work in a fixed order before it asks the windows to close.
 */
#include "program/program.h"

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "core/sound_options.h"
#include "core/status_log.h"
#include "definitions/definition_database.h"
#include "firewall/connection_blocker.h"
#include "firewall/firewall_narrator.h"
#include "platform/prompts.h"
#include "program/detection_notices.h"
#include "program/scan_recorder.h"
#include "quarantine/program_quarantine.h"
#include "quarantine/quarantine_store.h"
#include "registry/registry_scanner.h"
#include "results/quarantine_list.h"
#include "results/scan_history.h"
#include "rules/rule_detector.h"
#include "scan/never_scanned.h"
#include "signatures/signature_folder.h"
#include "update/definition_updater.h"
#include "update/update_narrator.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTimer>

namespace brindle {

// Members are built in the order the header declares them, whatever the order of this list.
// m_ownDiskJobs has to come before m_diskJobs, which refers to it when the services bring no
// shared coordinator, and m_quarantine before m_removal, which takes its plain pointer. A member
// moved in the header can break this without any change here.
Program::Program(ProgramServices services, QObject *parent)
    : QObject(parent), m_services(services),
      m_soundCue(services.soundOutput, services.settings.programFolder(), m_soundMode),
      m_engine(ScanEngine::Services{services.settings, services.database, services.processes,
                                    services.walker, services.clock, services.tempFolder,
                                    SignatureFolder::pathIn(services.settings.programFolder())}),
      m_narrator(m_engine),
      m_ownDiskJobs(services.diskJobs ? nullptr : std::make_unique<DiskJobCoordinator>()),
      m_diskJobs(services.diskJobs ? *services.diskJobs : *m_ownDiskJobs),
      m_scanLocations(ScanLocations::Services{services.settings, services.prompts, m_soundCue,
                                              services.attention}),
      m_ignoreList(services.settings, m_scanStatusBox),
      m_solutionOptions(m_report, m_engine.detectionList(), m_ignoreList, services.attention),
      m_quarantine(openProgramQuarantine(services.settings, services.clock.now())),
      m_removal(RemovalSession::Services{
          m_report, services.drives, services.walker, services.remover, services.prompts,
          m_scanStatusBox, m_soundCue,
          ProtectedPaths(QFile::encodeName(services.settings.programFolder())), &m_diskJobs,
          m_quarantine.get(),
          [&settings = services.settings] { return never_scanned::folders(settings); }}),
      m_automaticScans(AutomaticScans::Services{services.settings, services.attention, m_engine,
                                                m_diskJobs,
                                                [this] { return m_scanLocations.entries(); },
                                                services.systemRoot},
                       this),
      m_blacklists(services.settings.programFolder())
{
    m_quarantineList = std::make_unique<QuarantineList>(*m_quarantine, services.prompts);
    // Asked once the window shows the restore's line, not in its middle.
    connect(m_quarantineList.get(), &QuarantineList::restored, this,
            &Program::offerRestoredToIgnoreList, Qt::QueuedConnection);
    // The first tick comes an hour after the start. The look at the start itself belongs to
    // openProgramQuarantine(), which is given the current time above.
    m_quarantineUpkeepTimer = new QTimer(this);
    m_quarantineUpkeepTimer->setObjectName(QStringLiteral("QuarantineUpkeep"));
    m_quarantineUpkeepTimer->setInterval(std::chrono::hours(1));
    connect(m_quarantineUpkeepTimer, &QTimer::timeout, this, &Program::tickQuarantineUpkeep);
    m_quarantineUpkeepTimer->start();
    m_scanHistory =
        std::make_unique<ScanHistory>(ScanHistory::pathIn(services.settings.programFolder()));
    m_scanHistory->load();
    connect(m_scanHistory.get(), &ScanHistory::saveFailed, this, &Program::tellAboutWriteFailure);
    // The callback reads the flag when the recorder asks, not now. scanPaths() sets the flag and
    // the jobDone handler clears it, so the answer is true only between the two.
    m_scanRecorder = std::make_unique<ScanRecorder>(
        ScanRecorder::Services{m_engine, m_removal, *m_scanHistory, services.clock,
                               [this] { return m_scanningChosenPaths; }});
    m_statusLog = std::make_unique<StatusLog>(services.prompts, services.clock, m_scanStatusBox);
    m_soundOptions = std::make_unique<SoundOptions>(services.settings, m_soundMode);
    const DefinitionDatabase &database = services.database;
    // The scanner is given a function instead of the codes, so it can read them from the database
    // afresh each time its window opens.
    m_registryScanner = std::make_unique<RegistryScanner>(
        services.registryHives, services.prompts, [&database](QStringList &codes, QString *error) {
            return database.loadRegistryCodeList(codes, error);
        });
    m_network = std::make_unique<QNetworkAccessManager>();
    m_definitionUpdater = std::make_unique<DefinitionUpdater>(
        DefinitionUpdater::Services{services.settings, *m_network, services.database});
    m_updateNarrator = std::make_unique<UpdateNarrator>(*m_definitionUpdater);
    m_updateNarrator->speakThrough(m_scanStatusBox, m_soundCue, services.prompts);
    connect(&m_services.settings, &SettingsStore::writeFailed, this,
            &Program::tellAboutWriteFailure);
    // Beside the names and the hash lists, the YARA rules of the same folder.
    m_engine.addDetector(
        std::make_shared<RuleDetector>(SignatureFolder::pathIn(services.settings.programFolder())));
    connectScans();
    followAutoUpdate();
    // Has to come before the connections below, which take m_blocker's pointer.
    // protectionSummary() also uses m_blocker and m_guard without a null check, so both must exist
    // before anyone asks for it.
    buildConnectionBlocker();
    m_guard =
        new GuardService(services.guardCommands.value_or(GuardService::installedCommands()), this);
    connect(m_guard, &GuardService::stateChanged, this, &Program::protectionChanged);
    // Asked after stateChanged() is connected, so that a change found by this first look is passed
    // on too.
    refreshGuard();
    // protectionChanged() carries no values. Whoever receives it calls protectionSummary() for the
    // state as it then stands.
    connect(this, &Program::activeAgentSwitched, this, &Program::protectionChanged);
    connect(m_blocker.get(), &ConnectionBlocker::switched, this, &Program::protectionChanged);
    connect(m_definitionUpdater.get(), &DefinitionUpdater::databaseInstalled, this,
            &Program::protectionChanged);
}

// Nothing is kept between calls: each one reads the agent, the blocker, the database and the guard
// service anew. In a guard state other than On or Off, onAccessGuardOn keeps the value a fresh
// ProtectionSummary has.
ProtectionSummary Program::protectionSummary() const
{
    ProtectionSummary summary;
    summary.activeAgentOn = m_automaticScans.activeAgent().running();
    summary.firewallOn = m_blocker->switchState() == BlockerSwitch::On;
    summary.definitionsDate = m_services.database.definitionsDate();
    // Only a state that is known counts: while it switches the tray waits.
    if (m_guard->state() == GuardService::State::On || m_guard->state() == GuardService::State::Off)
        summary.onAccessGuardOn = m_guard->state() == GuardService::State::On;
    return summary;
}

// Defined here and not in the header, because the unique_ptr members can delete their objects only
// where those types are complete.
Program::~Program() = default;

void Program::switchGuard(bool on)
{
    m_guard->turn(on);
}

void Program::refreshGuard()
{
    // Without the service installed there is nothing to ask systemd about.
    if (m_guard->isInstalled())
        m_guard->refresh();
}

void Program::connectScans()
{
    m_diskJobs.tellIn(m_scanStatusBox);
    m_report.follow(m_engine);
    connect(&m_report, &ReportModel::repeatsHeldBack, this,
            [this] { m_scanStatusBox.append(ReportModel::repeatsHeldBackLine()); });
    m_narrator.speakThrough(m_scanStatusBox, m_soundCue, m_services.attention);
    // Besides the status box, the cues and the Attention window, which stay
    // as they are, the automatic scans tell the desktop what they find.
    if (m_services.notifications)
        m_detectionNotices =
            std::make_unique<DetectionNotices>(m_engine, *m_services.notifications);
    // A manual scan, the schedule's included, empties the removal window's list.
    connect(&m_diskJobs, &DiskJobCoordinator::jobStarted, this, [this](DiskJob job) {
        if (isManualScan(job))
            m_removal.clearInstanceList();
    });
    // The job that ended gives the disks back last, after every window has
    // shown its end and a schedule has counted its next period.
    connect(&m_engine, &ScanEngine::jobDone, this, [this](DiskJob job) {
        // Undoes what scanPaths() set. This must happen before end() below: a schedule waiting for
        // the disks may start its scan as soon as they are free, and it would otherwise run with
        // LocationsOnly, without the rest of the procedure.
        if (m_scanningChosenPaths) {
            m_scanningChosenPaths = false;
            m_engine.setScope(ScanScope::WholeProcedure);
        }
        m_automaticScans.scanDone(job);
        m_diskJobs.end(job);
    });

    // AutomaticScans is not among the views, so its signals are repeated as the program's own. The
    // end of an agent pass is the exception: it goes through offerReportToIgnoreList(), which adds
    // the file names.
    connect(&m_automaticScans, &AutomaticScans::scanScheduleChanged, this,
            &Program::scanScheduleChanged);
    connect(&m_automaticScans, &AutomaticScans::autoScanLineChanged, this,
            &Program::autoScanLineChanged);
    connect(&m_automaticScans, &AutomaticScans::activeAgentSwitched, this,
            &Program::activeAgentSwitched);
    connect(&m_automaticScans, &AutomaticScans::activeAgentSwitched, &m_narrator,
            &ScanNarrator::tellAgentSwitched);
    connect(&m_automaticScans, &AutomaticScans::activeAgentTicked, this,
            &Program::activeAgentTicked);
    connect(&m_automaticScans, &AutomaticScans::agentPassFinished, this,
            &Program::offerReportToIgnoreList);
}

void Program::offerReportToIgnoreList()
{
    // Every row of the report, in order, joins the ignore window's last results.
    const QStringList names = m_report.fileNames();
    // Offered before the signal goes out, so that a window handling agentPassFinished() finds the
    // last results already extended.
    m_solutionOptions.offerToIgnoreList(names);
    Q_EMIT agentPassFinished(names);
}

// Reads m_startup, so it belongs after load(). The missing drives come first, as an error; the
// database problems share a single warning, one to a line.
void Program::tellStartupProblems(const QString &title)
{
    Prompts &prompts = m_services.prompts;
    if (m_startup.noDrivesFound)
        prompts.inform(title, QStringLiteral("No Drives were found!"), Prompts::Icon::Error);
    if (!m_startup.databaseProblems.isEmpty())
        prompts.inform(title, m_startup.databaseProblems.join(u'\n'), Prompts::Icon::Warning);
}

void Program::load()
{
    m_startup = runStartup(StartupServices{m_services.settings, m_services.database,
                                           m_services.drives, m_scanStatusBox, m_firewallStatusBox,
                                           m_soundMode, m_soundCue, m_services.systemRoot});
    m_engine.setDefinitionList(m_startup.definitionList);
    m_engine.setAutoscanEngaged(m_startup.autoscan.isOn());
    m_scanLocations.setEntries(m_startup.scanList);
    // From here on parts of m_startup are moved out: the update schedule, both scan schedules and
    // the agent's state. Read these through autoUpdate(), scanSchedule(), fileSchedule() and
    // activeAgent(), not through startup(), where only emptied values may be left.
    m_autoUpdate = std::move(m_startup.autoUpdate);
    m_automaticScans.takeOver(std::move(m_startup.scanSchedule), std::move(m_startup.fileSchedule),
                              std::move(m_startup.activeAgent), m_startup.defaultScanLocation);
    m_blocker->startUp();
    // Comes last because the timers depend on the update countdown and on the blocker's poll, and
    // both are settled only by the lines above.
    followTimers();
}

// ---------------------------------------------------------------- scans

bool Program::startManualScan()
{
    // The scan list is read inside the callback, so the scan takes the entries as they stand when
    // the coordinator lets it start.
    const auto outcome = m_diskJobs.request(DiskJob::ManualScan, [this] {
        m_engine.startManualScan(m_scanLocations.entries(), DiskJob::ManualScan);
    });
    return outcome == DiskJobCoordinator::Outcome::Started;
}

bool Program::scanPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return false;
    const auto outcome = m_diskJobs.request(DiskJob::ManualScan, [this, paths] {
        // Flag and scope are set only once the coordinator has granted the disks. Set before the
        // request, they would change the scope of a job already running whenever this one is
        // turned down. The jobDone handler in connectScans() sets both back.
        m_scanningChosenPaths = true;
        m_engine.setScope(ScanScope::LocationsOnly);
        m_engine.startManualScan(paths, DiskJob::ManualScan);
    });
    return outcome == DiskJobCoordinator::Outcome::Started;
}

void Program::stopScan()
{
    m_engine.stop();
}

void Program::clearStopRequest()
{
    m_engine.clearStopRequest();
}

void Program::saveStatusLog()
{
    m_statusLog->save();
}

void Program::clearScanStatusBox()
{
    m_scanStatusBox.reset();
}

void Program::playGatedCue(const QString &fileName)
{
    m_soundCue.playGated(fileName);
}

void Program::tickQuarantineUpkeep()
{
    // The list is read again only when something expired, so an hour without a change leaves an
    // open Quarantine window alone.
    if (m_quarantine->expire(m_services.clock.now()) > 0)
        m_quarantineList->refresh();
}

// The connection from restored() is queued, so the question appears only when control is back in
// the event loop, and fileName is then Qt's own copy. Any answer but yes leaves the ignore list as
// it is.
void Program::offerRestoredToIgnoreList(const QString &fileName)
{
    if (m_services.prompts.askYesNo(
            QuarantineList::title(),
            QStringLiteral("Add %1 to the ignore list, so that the next scan does not report it "
                           "again?")
                .arg(fileName)))
        m_solutionOptions.addToIgnoreList(fileName);
}

void Program::loadRegistryScanner()
{
    m_registryScanner->load();
}

void Program::unloadRegistryScanner()
{
    m_registryScanner->unload();
}

// Does not go through the disk job coordinator, so a registry scan neither waits for a disk scan
// nor holds one back.
void Program::startRegistryScan()
{
    m_registryScanner->startRegistryScan();
}

void Program::deleteRegistryProblem(int selectedRow)
{
    m_registryScanner->deleteRegistryProblem(selectedRow);
}

void Program::clearRegistryStatusBox()
{
    m_registryScanner->clearStatusBox();
}

void Program::clearFirewallStatusBox()
{
    m_firewallStatusBox.clearToFirewallHeader();
}

void Program::chooseSoundMode(const QString &value)
{
    m_soundOptions->choose(value);
}

// Receives the failures of both the settings store and the scan history. They become a line in the
// scan status box and not a prompt, so a failed write during timed work does not stop to wait for
// an answer.
void Program::tellAboutWriteFailure(const QString &filePath, const QString &reason)
{
    m_scanStatusBox.appendAndScroll(QStringLiteral("Could not save ") + filePath +
                                    QStringLiteral(": ") + reason);
}

// ---------------------------------------------------------------- schedule and agent

void Program::chooseSchedulePeriod(Period period)
{
    // The schedule and agent commands are passed on unchanged. Their effects come back as signals
    // through the connections made in connectScans().
    m_automaticScans.chooseSchedulePeriod(period);
}

void Program::deactivateSchedule()
{
    m_automaticScans.deactivateSchedule();
}

void Program::closeScheduleWindow()
{
    m_automaticScans.closeScheduleWindow();
}

void Program::prepareScheduleWindow()
{
    m_automaticScans.prepareScheduleWindow();
}

void Program::switchActiveAgent(bool on)
{
    m_automaticScans.switchActiveAgent(on);
}

void Program::exitActiveAgentConsole()
{
    // Leaving the console only stores the agent's state; an agent that is on keeps running.
    m_automaticScans.storeActiveAgent();
}

// ---------------------------------------------------------------- exit

void Program::exitProgram()
{
    if (m_exiting)
        return;
    // Set before anything else, so that a window which asks for the exit again while it is being
    // closed returns at the check above. followTimers() below depends on it as well.
    m_exiting = true;
    // Waiting requests go before the running scan is stopped. In the other order the end of that
    // scan would free the disks, and a waiting schedule could start a new scan in the middle of
    // the exit.
    m_diskJobs.withdrawAll();
    if (m_engine.isRunning())
        m_engine.stop();
    m_automaticScans.stopTimers();
    // With m_exiting set, this stops the update and Firewall timers. The countdown stored below
    // can then no longer move.
    followTimers();
    m_soundOptions->storeAtExit();
    m_autoUpdate.appendCountdown(m_services.settings);
    Q_EMIT unloadRequested();
    // Lists the Active Agent made without their window are saved as the
    // window's closing would save them.
    m_ignoreList.saveAndDiscard();
    Q_EMIT closeRequested();
}

} // namespace brindle
