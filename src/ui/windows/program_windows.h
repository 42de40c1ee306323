#pragma once

namespace brindle {

class MainWindow;
class Program;
class WindowManager;

// Registers every secondary window of the program: how each is made, what it
// is connected to and what it stores when it closes. Windows are made on
// first use; the main window is their parent.
void registerProgramWindows(WindowManager &windows, Program &program, MainWindow *mainWindow);

} // namespace brindle
