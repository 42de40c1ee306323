#include "ui/windows/startup_view.h"

#include "program/program.h"
#include "results/windows/scan_setup_page.h"
#include "scan/windows/scan_page.h"
#include "ui/windows/main_page.h"

namespace brindle {

void showStartupState(const Program &program, MainPage &mainPage, ScanSetupPage &scanSetupPage,
                      ScanPage &scanPage)
{
    const StartupState &state = program.startup();
    mainPage.showStartup(state);
    mainPage.setAgentStatusLine(program.activeAgent().statusLine());
    scanSetupPage.setDefinitionsCount(state.definitionsCountLine);
    scanSetupPage.setProtectionFigure(state.protectionLine);
    scanSetupPage.setFilePeriodMarks(program.fileSchedule().periodMarks());
    scanPage.setCurrentLocation(state.currentLocation);
}

} // namespace brindle
