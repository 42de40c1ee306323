#pragma once

class QWidget;

namespace brindle {

class Program;
class WindowRegistry;

// Registers every secondary window of the program: how each is made, what it
// is connected to and what it stores when it closes. Windows are made on
// first use; the main window is their parent.
void registerProgramWindows(WindowRegistry &windows, Program &program, QWidget *mainWindow);

} // namespace brindle
