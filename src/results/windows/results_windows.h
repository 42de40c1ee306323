#pragma once

class QWidget;

namespace brindle {

class IgnoreListEditor;
class QuarantineList;
class RemovalSession;
class ResultsCommands;
class SolutionOptions;
class WindowManager;

// What the ignore, removal and Quarantine windows show, read-only.
struct ResultsViews {
    const IgnoreListEditor &ignoreList;
    const SolutionOptions &solutionOptions;
    const RemovalSession &removal;
    const QuarantineList &quarantine;
};

// Registers the ignore window, the delete confirmation, the removal window
// and the Quarantine window with the window manager, and opens them when the
// solution options ask for them. They open centred over `mainWindow` and
// close with it; what the user asks in them goes to `commands`.
void registerResultsWindows(WindowManager &windows, ResultsViews views, ResultsCommands &commands,
                            QWidget *mainWindow);

} // namespace brindle
