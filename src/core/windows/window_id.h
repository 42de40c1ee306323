#pragma once

namespace brindle {

// The program's secondary windows. Each window still carries its documented
// name as its object name (`realtime`, `chatclient`, ...); the code names
// them by these.
enum class WindowId {
    ActiveAgentConsole, // realtime
    ScheduleScan,
    AutomaticUpdates, // AutoDate
    RegistryScanner,  // Reg
    SoundOptions,     // sound
    Updater,
    HelpMenu,    // Help2
    HelpSection, // newhelp
    About,
    LicenceAgreement,   // EULA
    TermsOfService,     // TOS
    LiveHelp,           // chatclient
    IgnoreList,         // AntiIgnore
    DeleteConfirmation, // DeleteConfirm
    Removal,            // AntivirusDelete
    Quarantine,
    ScanProgress, // scan
    Settings,
    ScanHistory,
};

} // namespace brindle
