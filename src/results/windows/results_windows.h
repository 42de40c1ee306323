#pragma once

class QWidget;

namespace brindle {

class IgnoreListEditor;
class QuarantineList;
class RemovalSession;
class SolutionOptions;
class WindowManager;

// The logic the ignore and removal windows show.
struct ResultsLogic {
    IgnoreListEditor &ignoreList;
    SolutionOptions &solutionOptions;
    RemovalSession &removal;
    QuarantineList &quarantine;
};

// Registers the ignore window, the delete confirmation and the removal window
// with the window manager, and opens them when the solution options ask for
// them. They open centred over `mainWindow` and close with it.
void registerResultsWindows(WindowManager &windows, ResultsLogic logic, QWidget *mainWindow);

} // namespace brindle
