#include "ui/windows/program_windows.h"

#include "core/settings_store.h"
#include "core/windows/sound_window.h"
#include "livehelp/player/mp3_player.h"
#include "livehelp/player/windows/mp3_player_frame.h"
#include "livehelp/windows/chat_window.h"
#include "platform/single_instance.h"
#include "protection/windows/realtime_window.h"
#include "protection/windows/schedule_scan_window.h"
#include "registry/windows/reg_window.h"
#include "ui/help/windows/about_window.h"
#include "ui/help/windows/eula_window.h"
#include "ui/help/windows/help2_window.h"
#include "ui/help/windows/newhelp_window.h"
#include "ui/help/windows/tos_window.h"
#include "ui/program.h"
#include "ui/program_services.h"
#include "ui/windows/window_registry.h"
#include "update/windows/auto_date_window.h"
#include "update/windows/updater_window.h"

#include <QLabel>
#include <QNetworkAccessManager>

namespace brindle {

namespace {

void registerProtectionWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow)
{
    windows.add(QStringLiteral("realtime"), [&program, mainWindow] {
        auto *console = new RealtimeWindow(program.state().activeAgent, mainWindow);
        QObject::connect(console, &RealtimeWindow::switchRequested, &program,
                         &Program::switchActiveAgent);
        QObject::connect(&program, &Program::activeAgentSwitched, console,
                         &RealtimeWindow::refresh);
        return console;
    });
    windows.add(QStringLiteral("ScheduleScan"), [&program, mainWindow] {
        auto *schedule = new ScheduleScanWindow(program.state().scanSchedule,
                                                program.state().defaultScanLocation, mainWindow);
        QObject::connect(schedule, &ScheduleScanWindow::closing, &program,
                         &Program::storeScanSchedule);
        QObject::connect(schedule, &ScheduleScanWindow::scheduleChanged, &program,
                         &Program::applyScheduleChange);
        QObject::connect(&program, &Program::scanScheduleChanged, schedule,
                         &ScheduleScanWindow::refresh);
        return schedule;
    });
}

void registerUpdateWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow)
{
    windows.add(QStringLiteral("AutoDate"), [&program, mainWindow] {
        auto *autoDate =
            new AutoDateWindow(program.state().autoUpdate, program.services().settings, mainWindow);
        QObject::connect(autoDate, &AutoDateWindow::closing, &program,
                         &Program::storeAutoUpdateSchedule);
        QObject::connect(autoDate, &AutoDateWindow::scheduleChanged, &program,
                         &Program::applyAutoUpdateChange);
        QObject::connect(&program, &Program::autoUpdateChanged, autoDate, &AutoDateWindow::refresh);
        return autoDate;
    });
    windows.add(QStringLiteral("Updater"), [&windows, &program, mainWindow] {
        auto *updater =
            new UpdaterWindow(program.definitionUpdater(), program.services().database, mainWindow);
        QObject::connect(
            updater, &UpdaterWindow::configureAutomaticUpdatesRequested, updater, [&windows] {
                if (auto *autoDate = windows.load<AutoDateWindow>(QStringLiteral("AutoDate")))
                    autoDate->openFromUpdater();
            });
        return updater;
    });
}

void registerToolWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow)
{
    windows.add(QStringLiteral("Reg"), [&program, mainWindow] {
        return new RegWindow(program.registryScanner(), mainWindow);
    });
    windows.add(QStringLiteral("sound"), [&program, mainWindow] {
        return new SoundWindow(program.soundOptions(), mainWindow);
    });
}

void registerHelpWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow)
{
    Shell &shell = program.services().shell;
    const QString programFolder = program.services().settings.programFolder();
    windows.add(QStringLiteral("Help2"), [&windows, &shell, programFolder, mainWindow] {
        auto *help = new Help2Window(shell, programFolder, mainWindow);
        const auto opens = [&windows](const QString &name) {
            return [&windows, name] { windows.open(name); };
        };
        QObject::connect(help, &Help2Window::licenceRequested, opens(QStringLiteral("EULA")));
        QObject::connect(help, &Help2Window::soundOptionsRequested, opens(QStringLiteral("sound")));
        QObject::connect(help, &Help2Window::aboutRequested, opens(QStringLiteral("About")));
        QObject::connect(help, &Help2Window::helpSectionRequested,
                         opens(QStringLiteral("newhelp")));
        return help;
    });
    windows.add(QStringLiteral("newhelp"), [mainWindow] { return new NewhelpWindow(mainWindow); });
    windows.add(QStringLiteral("About"), [&program, &shell, mainWindow] {
        return new AboutWindow(program.soundCue(), shell, mainWindow);
    });
    windows.add(QStringLiteral("EULA"), [&shell, programFolder, mainWindow] {
        return new EulaWindow(shell, programFolder, mainWindow);
    });
    windows.add(QStringLiteral("TOS"), [mainWindow] { return new TosWindow(mainWindow); });
}

// Without a single-instance service (tests) this copy counts as the only one.
class OnlyCopy final : public SingleInstance {
public:
    bool claim() override { return true; }
};

void registerLiveHelpWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow)
{
    // The chat's HTTP requests share one manager for the program's life.
    auto *network = new QNetworkAccessManager(mainWindow);
    windows.add(
        QStringLiteral("chatclient"), [&windows, &program, mainWindow, network]() -> QWidget * {
            static OnlyCopy onlyCopy; // holds nothing
            const ProgramServices &services = program.services();
            SingleInstance &instance = services.instance ? *services.instance : onlyCopy;
            auto *chat = new ChatWindow(ChatWindowServices{services.settings, services.prompts,
                                                           program.soundCue(), services.clock,
                                                           services.shell, services.attention,
                                                           instance, *network},
                                        mainWindow);
            QObject::connect(chat, &ChatWindow::termsOfServiceRequested, mainWindow,
                             [&windows] { windows.open(QStringLiteral("TOS")); });
            // The nickname window switches Live Help off on the Main page.
            QObject::connect(chat, &ChatWindow::liveHelpSwitchedOff, mainWindow, [mainWindow] {
                if (auto *status = mainWindow->findChild<QLabel *>(QStringLiteral("Label105")))
                    status->setText(QStringLiteral("Live Help status: OFF"));
                if (auto *tab = mainWindow->findChild<QWidget *>(QStringLiteral("Image10")))
                    tab->setVisible(true);
            });
            // A second copy of the program: the chat window has told the user and closed.
            if (services.music) {
                auto *player = new Mp3Player(*services.music, services.prompts, chat);
                chat->setPlayerFrame(new Mp3PlayerFrame(*player));
                QObject::connect(chat, &ChatWindow::playerStopRequested, player,
                                 &Mp3Player::MP3Stop);
            }
            return chat->load() ? chat : nullptr;
        });
}

} // namespace

void registerProgramWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow)
{
    registerProtectionWindows(windows, program, mainWindow);
    registerUpdateWindows(windows, program, mainWindow);
    registerToolWindows(windows, program, mainWindow);
    registerHelpWindows(windows, program, mainWindow);
    registerLiveHelpWindows(windows, program, mainWindow);
}

} // namespace brindle
