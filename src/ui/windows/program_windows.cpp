#include "ui/windows/program_windows.h"

#include "core/settings_store.h"
#include "core/windows/sound_options_window.h"
#include "core/windows/window_manager.h"
#include "livehelp/player/mp3_player.h"
#include "livehelp/player/windows/mp3_player_frame.h"
#include "livehelp/windows/chat_window.h"
#include "platform/single_instance.h"
#include "program/program.h"
#include "program/program_services.h"
#include "protection/guard_service.h"
#include "protection/windows/active_agent_console.h"
#include "protection/windows/schedule_window.h"
#include "registry/windows/registry_scanner_window.h"
#include "results/windows/results_windows.h"
#include "results/windows/scan_history_window.h"
#include "ui/help/windows/about_window.h"
#include "ui/help/windows/help_menu_window.h"
#include "ui/help/windows/help_section_window.h"
#include "ui/help/windows/licence_agreement_window.h"
#include "ui/help/windows/terms_of_service_window.h"
#include "ui/windows/main_window.h"
#include "ui/windows/settings_window.h"
#include "update/windows/automatic_updates_window.h"
#include "update/windows/updater_window.h"

#include <QNetworkAccessManager>

namespace brindle {

namespace {

void registerProtectionWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    windows.add(WindowId::ActiveAgentConsole, [&program, mainWindow] {
        auto *console = new ActiveAgentConsole(program.activeAgent(), mainWindow);
        QObject::connect(console, &ActiveAgentConsole::switchRequested, &program,
                         &Program::switchActiveAgent);
        QObject::connect(console, &ActiveAgentConsole::exitRequested, &program,
                         &Program::exitActiveAgentConsole);
        QObject::connect(&program, &Program::activeAgentSwitched, console,
                         &ActiveAgentConsole::refresh);
        console->followGuard(program.guardService());
        QObject::connect(console, &ActiveAgentConsole::guardSwitchRequested, &program,
                         &Program::switchGuard);
        program.refreshGuard();
        return console;
    });
    windows.add(WindowId::ScheduleScan, [&program, mainWindow] {
        // Made afresh after a close: the schedule reads its files back first.
        program.prepareScheduleWindow();
        auto *schedule =
            new ScheduleWindow(program.scanSchedule(), program.defaultScanLocation(), mainWindow);
        QObject::connect(schedule, &ScheduleWindow::periodChosen, &program,
                         &Program::chooseSchedulePeriod);
        QObject::connect(schedule, &ScheduleWindow::deactivateRequested, &program,
                         &Program::deactivateSchedule);
        QObject::connect(schedule, &ScheduleWindow::closing, &program,
                         &Program::closeScheduleWindow);
        QObject::connect(&program, &Program::scanScheduleChanged, schedule,
                         &ScheduleWindow::refresh);
        return schedule;
    });
}

void registerUpdateWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    windows.add(WindowId::AutomaticUpdates, [&program, mainWindow] {
        auto *autoDate = new AutomaticUpdatesWindow(program.autoUpdate(), mainWindow);
        QObject::connect(autoDate, &AutomaticUpdatesWindow::intervalChosen, &program,
                         &Program::chooseUpdateInterval);
        QObject::connect(autoDate, &AutomaticUpdatesWindow::deactivateRequested, &program,
                         &Program::deactivateAutoUpdates);
        QObject::connect(autoDate, &AutomaticUpdatesWindow::exitRequested, &program,
                         &Program::exitAutoUpdateWindow);
        QObject::connect(autoDate, &AutomaticUpdatesWindow::activated, &program,
                         &Program::activateAutoUpdateWindow);
        QObject::connect(autoDate, &AutomaticUpdatesWindow::closing, &program,
                         &Program::closeAutoUpdateWindow);
        QObject::connect(&program, &Program::autoUpdateChanged, autoDate,
                         &AutomaticUpdatesWindow::refresh);
        return autoDate;
    });
    windows.add(WindowId::Updater, [&windows, &program, mainWindow] {
        auto *updater = new UpdaterWindow(program.definitionUpdater(), program.updateNarrator(),
                                          program.services().database, mainWindow);
        QObject::connect(updater, &UpdaterWindow::updateRequested, &program,
                         &Program::startDefinitionUpdate);
        QObject::connect(updater, &UpdaterWindow::closing, &program, &Program::closeUpdater);
        QObject::connect(updater, &UpdaterWindow::configureAutomaticUpdatesRequested, updater,
                         [&windows, &program] {
                             auto *autoDate =
                                 windows.load<AutomaticUpdatesWindow>(WindowId::AutomaticUpdates);
                             program.openAutoUpdateFromUpdater();
                             if (autoDate)
                                 autoDate->bringToFront();
                         });
        return updater;
    });
}

void registerToolWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    windows.add(WindowId::RegistryScanner, [&program, mainWindow] {
        program.loadRegistryScanner(); // the window shows the codes as they are now
        auto *registry = new RegistryScannerWindow(program.registryScanner(), mainWindow);
        QObject::connect(registry, &RegistryScannerWindow::loadRequested, &program,
                         &Program::loadRegistryScanner);
        QObject::connect(registry, &RegistryScannerWindow::unloadRequested, &program,
                         &Program::unloadRegistryScanner);
        QObject::connect(registry, &RegistryScannerWindow::scanRequested, &program,
                         &Program::startRegistryScan);
        QObject::connect(registry, &RegistryScannerWindow::deleteRequested, &program,
                         &Program::deleteRegistryProblem);
        QObject::connect(registry, &RegistryScannerWindow::clearStatusRequested, &program,
                         &Program::clearRegistryStatusBox);
        return registry;
    });
    windows.add(WindowId::Settings, [&program, mainWindow] {
        auto *settings =
            new SettingsWindow(program.userSettings(), program.services().prompts, mainWindow);
        QObject::connect(settings, &SettingsWindow::agentLocationChosen, &program,
                         &Program::chooseAgentLocation);
        QObject::connect(settings, &SettingsWindow::updateServerChosen, &program,
                         &Program::chooseUpdateServer);
        QObject::connect(settings, &SettingsWindow::updateKeyChosen, &program,
                         &Program::chooseUpdateKey);
        QObject::connect(settings, &SettingsWindow::quarantineDaysChosen, &program,
                         &Program::chooseQuarantineDays);
        QObject::connect(settings, &SettingsWindow::quarantineMegabytesChosen, &program,
                         &Program::chooseQuarantineMegabytes);
        QObject::connect(settings, &SettingsWindow::neverScannedFoldersChosen, &program,
                         &Program::chooseNeverScannedFolders);
        return settings;
    });
    windows.add(WindowId::SoundOptions, [&program, mainWindow] {
        auto *sound = new SoundOptionsWindow(program.soundOptions(), mainWindow);
        QObject::connect(sound, &SoundOptionsWindow::optionChosen, &program,
                         &Program::chooseSoundMode);
        return sound;
    });
    windows.add(WindowId::ScanHistory, [&program, mainWindow] {
        return new ScanHistoryWindow(program.scanHistory(), mainWindow);
    });
}

void registerHelpWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    Shell &shell = program.services().shell;
    const QString programFolder = program.services().settings.programFolder();
    windows.add(WindowId::HelpMenu, [&windows, &shell, programFolder, mainWindow] {
        auto *help = new HelpMenuWindow(shell, programFolder, mainWindow);
        const auto opens = [&windows](WindowId id) { return [&windows, id] { windows.open(id); }; };
        QObject::connect(help, &HelpMenuWindow::licenceRequested,
                         opens(WindowId::LicenceAgreement));
        QObject::connect(help, &HelpMenuWindow::soundOptionsRequested,
                         opens(WindowId::SoundOptions));
        QObject::connect(help, &HelpMenuWindow::settingsRequested, opens(WindowId::Settings));
        QObject::connect(help, &HelpMenuWindow::aboutRequested, opens(WindowId::About));
        QObject::connect(help, &HelpMenuWindow::helpSectionRequested, opens(WindowId::HelpSection));
        return help;
    });
    windows.add(WindowId::HelpSection, [mainWindow] { return new HelpSectionWindow(mainWindow); });
    windows.add(WindowId::About, [&program, &shell, mainWindow] {
        return new AboutWindow(program.soundCue(), shell, mainWindow);
    });
    windows.add(WindowId::LicenceAgreement, [&shell, programFolder, mainWindow] {
        return new LicenceAgreementWindow(shell, programFolder, mainWindow);
    });
    windows.add(WindowId::TermsOfService,
                [mainWindow] { return new TermsOfServiceWindow(mainWindow); });
}

// Without a single-instance service (tests) this copy counts as the only one.
class OnlyCopy final : public SingleInstance {
public:
    bool claim() override { return true; }
};

void registerLiveHelpWindows(WindowManager &windows, Program &program, MainWindow *mainWindow)
{
    // The chat's HTTP requests share one manager for the program's life.
    auto *network = new QNetworkAccessManager(mainWindow);
    windows.add(WindowId::LiveHelp, [&windows, &program, mainWindow, network]() -> QWidget * {
        static OnlyCopy onlyCopy; // holds nothing
        const ProgramServices &services = program.services();
        SingleInstance &instance = services.instance ? *services.instance : onlyCopy;
        auto *chat =
            new ChatWindow(ChatWindowServices{services.settings, services.prompts,
                                              program.soundCue(), services.clock, services.shell,
                                              services.attention, instance, *network},
                           mainWindow);
        QObject::connect(chat, &ChatWindow::termsOfServiceRequested, mainWindow,
                         [&windows] { windows.open(WindowId::TermsOfService); });
        QObject::connect(chat, &ChatWindow::liveHelpSwitchedOff, mainWindow,
                         &MainWindow::showLiveHelpOff);
        if (services.music) {
            auto *player = new Mp3Player(*services.music, services.prompts, chat);
            chat->setPlayerFrame(new Mp3PlayerFrame(*player));
            QObject::connect(chat, &ChatWindow::playerStopRequested, player, &Mp3Player::stop);
        }
        // A second copy of the program: the chat window has told the user and closed.
        return chat->load() ? chat : nullptr;
    });
}

} // namespace

void registerProgramWindows(WindowManager &windows, Program &program, MainWindow *mainWindow)
{
    registerProtectionWindows(windows, program, mainWindow);
    registerUpdateWindows(windows, program, mainWindow);
    registerToolWindows(windows, program, mainWindow);
    registerHelpWindows(windows, program, mainWindow);
    registerLiveHelpWindows(windows, program, mainWindow);
    registerResultsWindows(windows,
                           ResultsViews{program.ignoreList(), program.solutionOptions(),
                                        program.removal(), program.quarantineList()},
                           program, mainWindow);
}

} // namespace brindle
