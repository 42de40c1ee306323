#pragma once

namespace brindle {

class MainPage;
class Program;
class ScanPage;
class ScanSetupPage;

// Puts what start-up read on the pages that show it: the Main page's
// information lines and Active Agent line, the scan-setup page's figures and
// schedule marks, the scan page's current location.
void showStartupState(const Program &program, MainPage &mainPage, ScanSetupPage &scanSetupPage,
                      ScanPage &scanPage);

} // namespace brindle
