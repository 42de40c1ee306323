#include "results/windows/results_windows.h"

#include "core/windows/window_manager.h"
#include "results/removal_session.h"
#include "results/solution_options.h"
#include "results/windows/delete_confirmation_window.h"
#include "results/windows/ignore_list_window.h"
#include "results/windows/quarantine_window.h"
#include "results/windows/removal_window.h"

namespace brindle {

namespace {

// "Press OK": the removal window shows, or, already open, searches again as
// at a first showing.
void showRemovalWindow(WindowManager &windows, RemovalSession &removal)
{
    if (QWidget *open = windows.loaded(WindowId::Removal)) {
        open->raise();
        removal.searchInstances();
        open->activateWindow();
        return;
    }
    windows.open(WindowId::Removal);
}

} // namespace

void registerResultsWindows(WindowManager &windows, ResultsLogic logic, QWidget *mainWindow)
{
    windows.add(WindowId::IgnoreList, [logic, mainWindow] {
        auto *window = new IgnoreListWindow(logic.ignoreList, mainWindow);
        WindowManager::centreOver(window, mainWindow);
        return window;
    });
    windows.add(WindowId::DeleteConfirmation, [&windows, logic, mainWindow] {
        auto *confirm = new DeleteConfirmationWindow(mainWindow);
        QObject::connect(confirm, &DeleteConfirmationWindow::proceed, mainWindow,
                         [&windows, logic] { showRemovalWindow(windows, logic.removal); });
        return confirm;
    });
    windows.add(WindowId::Quarantine, [logic, mainWindow] {
        auto *window = new QuarantineWindow(logic.quarantine, mainWindow);
        WindowManager::centreOver(window, mainWindow);
        return window;
    });
    windows.add(WindowId::Removal, [&windows, logic, mainWindow] {
        auto *window = new RemovalWindow(logic.removal, mainWindow);
        WindowManager::centreOver(window, mainWindow);
        QObject::connect(window, &RemovalWindow::quarantineRequested, mainWindow,
                         [&windows] { windows.open(WindowId::Quarantine); });
        // Closing destroys the window and discards its lists: the next one starts empty.
        QObject::connect(window, &QObject::destroyed, &logic.removal, &RemovalSession::discard);
        return window;
    });
    QObject::connect(&logic.solutionOptions, &SolutionOptions::ignoreWindowRequested, mainWindow,
                     [&windows] { windows.open(WindowId::IgnoreList); });
    QObject::connect(&logic.solutionOptions, &SolutionOptions::deleteConfirmationRequested,
                     mainWindow, [&windows] { windows.open(WindowId::DeleteConfirmation); });
    QObject::connect(&logic.solutionOptions, &SolutionOptions::quarantineWindowRequested,
                     mainWindow, [&windows] { windows.open(WindowId::Quarantine); });
}

} // namespace brindle
