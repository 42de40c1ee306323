#include "results/windows/results_windows.h"

#include "core/windows/window_manager.h"
#include "results/removal_session.h"
#include "results/results_commands.h"
#include "results/solution_options.h"
#include "results/windows/delete_confirmation_window.h"
#include "results/windows/ignore_list_window.h"
#include "results/windows/quarantine_window.h"
#include "results/windows/removal_window.h"

namespace brindle {

namespace {

// "Press OK": the removal window shows, or, already open, searches again as
// at a first showing.
void showRemovalWindow(WindowManager &windows, ResultsCommands &commands)
{
    if (QWidget *open = windows.loaded(WindowId::Removal)) {
        open->raise();
        commands.searchInstances();
        open->activateWindow();
        return;
    }
    windows.open(WindowId::Removal);
}

} // namespace

void registerResultsWindows(WindowManager &windows, ResultsViews views, ResultsCommands &commands,
                            QWidget *mainWindow)
{
    windows.add(WindowId::IgnoreList, [views, &commands, mainWindow] {
        auto *window = new IgnoreListWindow(views.ignoreList, commands, mainWindow);
        WindowManager::centreOver(window, mainWindow);
        return window;
    });
    windows.add(WindowId::DeleteConfirmation, [&windows, &commands, mainWindow] {
        auto *confirm = new DeleteConfirmationWindow(mainWindow);
        QObject::connect(confirm, &DeleteConfirmationWindow::proceed, mainWindow,
                         [&windows, &commands] { showRemovalWindow(windows, commands); });
        return confirm;
    });
    windows.add(WindowId::Quarantine, [views, &commands, mainWindow] {
        auto *window = new QuarantineWindow(views.quarantine, commands, mainWindow);
        WindowManager::centreOver(window, mainWindow);
        return window;
    });
    windows.add(WindowId::Removal, [&windows, views, &commands, mainWindow] {
        auto *window = new RemovalWindow(views.removal, commands, mainWindow);
        WindowManager::centreOver(window, mainWindow);
        QObject::connect(window, &RemovalWindow::quarantineRequested, mainWindow,
                         [&windows] { windows.open(WindowId::Quarantine); });
        // Closing destroys the window and discards its lists: the next one starts empty.
        // The session's own lifetime bounds the connection, as it bounds the commands'.
        QObject::connect(window, &QObject::destroyed, &views.removal,
                         [&commands] { commands.discardRemoval(); });
        return window;
    });
    QObject::connect(&views.solutionOptions, &SolutionOptions::ignoreWindowRequested, mainWindow,
                     [&windows] { windows.open(WindowId::IgnoreList); });
    QObject::connect(&views.solutionOptions, &SolutionOptions::deleteConfirmationRequested,
                     mainWindow, [&windows] { windows.open(WindowId::DeleteConfirmation); });
    QObject::connect(&views.solutionOptions, &SolutionOptions::quarantineWindowRequested,
                     mainWindow, [&windows] { windows.open(WindowId::Quarantine); });
}

} // namespace brindle
