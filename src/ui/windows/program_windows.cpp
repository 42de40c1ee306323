#include "ui/windows/program_windows.h"

#include "core/settings_store.h"
#include "core/windows/sound_window.h"
#include "core/windows/window_manager.h"
#include "livehelp/player/mp3_player.h"
#include "livehelp/player/windows/mp3_player_frame.h"
#include "livehelp/windows/chat_window.h"
#include "platform/single_instance.h"
#include "protection/windows/realtime_window.h"
#include "protection/windows/schedule_scan_window.h"
#include "registry/windows/reg_window.h"
#include "results/windows/results_windows.h"
#include "ui/help/windows/about_window.h"
#include "ui/help/windows/eula_window.h"
#include "ui/help/windows/help2_window.h"
#include "ui/help/windows/newhelp_window.h"
#include "ui/help/windows/tos_window.h"
#include "ui/program.h"
#include "ui/program_services.h"
#include "ui/windows/antivirus_window.h"
#include "update/windows/auto_date_window.h"
#include "update/windows/updater_window.h"

#include <QNetworkAccessManager>

namespace brindle {

namespace {

void registerProtectionWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    windows.add(WindowId::ActiveAgentConsole, [&program, mainWindow] {
        auto *console = new RealtimeWindow(program.activeAgent(), mainWindow);
        QObject::connect(console, &RealtimeWindow::switchRequested, &program,
                         &Program::switchActiveAgent);
        QObject::connect(console, &RealtimeWindow::exitRequested, &program,
                         &Program::exitActiveAgentConsole);
        QObject::connect(&program, &Program::activeAgentSwitched, console,
                         &RealtimeWindow::refresh);
        return console;
    });
    windows.add(WindowId::ScheduleScan, [&program, mainWindow] {
        // Made afresh after a close: the schedule reads its files back first.
        program.prepareScheduleWindow();
        auto *schedule = new ScheduleScanWindow(program.scanSchedule(),
                                                program.defaultScanLocation(), mainWindow);
        QObject::connect(schedule, &ScheduleScanWindow::periodChosen, &program,
                         &Program::chooseSchedulePeriod);
        QObject::connect(schedule, &ScheduleScanWindow::deactivateRequested, &program,
                         &Program::deactivateSchedule);
        QObject::connect(schedule, &ScheduleScanWindow::closing, &program,
                         &Program::closeScheduleWindow);
        QObject::connect(&program, &Program::scanScheduleChanged, schedule,
                         &ScheduleScanWindow::refresh);
        return schedule;
    });
}

void registerUpdateWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    windows.add(WindowId::AutomaticUpdates, [&program, mainWindow] {
        auto *autoDate = new AutoDateWindow(program.autoUpdate(), mainWindow);
        QObject::connect(autoDate, &AutoDateWindow::intervalChosen, &program,
                         &Program::chooseUpdateInterval);
        QObject::connect(autoDate, &AutoDateWindow::deactivateRequested, &program,
                         &Program::deactivateAutoUpdates);
        QObject::connect(autoDate, &AutoDateWindow::exitRequested, &program,
                         &Program::exitAutoUpdateWindow);
        QObject::connect(autoDate, &AutoDateWindow::activated, &program,
                         &Program::activateAutoUpdateWindow);
        QObject::connect(autoDate, &AutoDateWindow::closing, &program,
                         &Program::closeAutoUpdateWindow);
        QObject::connect(&program, &Program::autoUpdateChanged, autoDate, &AutoDateWindow::refresh);
        return autoDate;
    });
    windows.add(WindowId::Updater, [&windows, &program, mainWindow] {
        auto *updater =
            new UpdaterWindow(program.definitionUpdater(), program.services().database, mainWindow);
        QObject::connect(updater, &UpdaterWindow::configureAutomaticUpdatesRequested, updater,
                         [&windows, &program] {
                             auto *autoDate =
                                 windows.load<AutoDateWindow>(WindowId::AutomaticUpdates);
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
        return new RegWindow(program.registryScanner(), mainWindow);
    });
    windows.add(WindowId::SoundOptions, [&program, mainWindow] {
        return new SoundWindow(program.soundOptions(), mainWindow);
    });
}

void registerHelpWindows(WindowManager &windows, Program &program, QWidget *mainWindow)
{
    Shell &shell = program.services().shell;
    const QString programFolder = program.services().settings.programFolder();
    windows.add(WindowId::HelpMenu, [&windows, &shell, programFolder, mainWindow] {
        auto *help = new Help2Window(shell, programFolder, mainWindow);
        const auto opens = [&windows](WindowId id) { return [&windows, id] { windows.open(id); }; };
        QObject::connect(help, &Help2Window::licenceRequested, opens(WindowId::LicenceAgreement));
        QObject::connect(help, &Help2Window::soundOptionsRequested, opens(WindowId::SoundOptions));
        QObject::connect(help, &Help2Window::aboutRequested, opens(WindowId::About));
        QObject::connect(help, &Help2Window::helpSectionRequested, opens(WindowId::HelpSection));
        return help;
    });
    windows.add(WindowId::HelpSection, [mainWindow] { return new NewhelpWindow(mainWindow); });
    windows.add(WindowId::About, [&program, &shell, mainWindow] {
        return new AboutWindow(program.soundCue(), shell, mainWindow);
    });
    windows.add(WindowId::LicenceAgreement, [&shell, programFolder, mainWindow] {
        return new EulaWindow(shell, programFolder, mainWindow);
    });
    windows.add(WindowId::TermsOfService, [mainWindow] { return new TosWindow(mainWindow); });
}

// Without a single-instance service (tests) this copy counts as the only one.
class OnlyCopy final : public SingleInstance {
public:
    bool claim() override { return true; }
};

void registerLiveHelpWindows(WindowManager &windows, Program &program, AntivirusWindow *mainWindow)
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
                         &AntivirusWindow::showLiveHelpOff);
        if (services.music) {
            auto *player = new Mp3Player(*services.music, services.prompts, chat);
            chat->setPlayerFrame(new Mp3PlayerFrame(*player));
            QObject::connect(chat, &ChatWindow::playerStopRequested, player, &Mp3Player::MP3Stop);
        }
        // A second copy of the program: the chat window has told the user and closed.
        return chat->load() ? chat : nullptr;
    });
}

} // namespace

void registerProgramWindows(WindowManager &windows, Program &program, AntivirusWindow *mainWindow)
{
    registerProtectionWindows(windows, program, mainWindow);
    registerUpdateWindows(windows, program, mainWindow);
    registerToolWindows(windows, program, mainWindow);
    registerHelpWindows(windows, program, mainWindow);
    registerLiveHelpWindows(windows, program, mainWindow);
    registerResultsWindows(
        windows, ResultsLogic{program.ignoreList(), program.solutionOptions(), program.removal()},
        mainWindow);
}

} // namespace brindle
