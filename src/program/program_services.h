#pragma once

#include "firewall/firewall_helper.h"
#include "protection/guard_service.h"

#include <QString>

#include <optional>

namespace brindle {

class AttentionSink;
class Clock;
class DirectoryWalker;
class FileRemover;
class ProcessTable;
class RegistryHives;
class DefinitionDatabase;
class DiskJobCoordinator;
class DesktopNotifications;
class Drives;
class Prompts;
class SettingsStore;
class Shell;
class MusicOutput;
class SingleInstance;
class SoundOutput;
class TcpTable;

// What the program is given from outside: the real platform services in the
// program, fakes in tests.
struct ProgramServices {
    SettingsStore &settings;
    const DefinitionDatabase &database;
    const Drives &drives;
    Prompts &prompts;
    SoundOutput &soundOutput;
    Clock &clock;
    Shell &shell;
    AttentionSink &attention;
    ProcessTable &processes;
    DirectoryWalker &walker;
    RegistryHives &registryHives; // the registry the registry scanner searches
    FileRemover &remover;         // deletes what the removal search found
    QString systemRoot = QStringLiteral("/");
    // The fixed temp folder whose text files every scan pass takes in.
    QString tempFolder = QStringLiteral("/tmp");
    // Tells whether another copy of the program runs (the chat window asks);
    // none counts as the only copy.
    SingleInstance *instance = nullptr;
    // The MP3 player's music output; without it the chat window has no player.
    MusicOutput *music = nullptr;
    // The machine's TCP connection table the Firewall reads; none lists no
    // connections (tests of other parts leave it out).
    TcpTable *tcpTable = nullptr;
    // The desktop's notifications, which tell what the automatic scans find;
    // none tells nothing.
    DesktopNotifications *notifications = nullptr;
    // How the Firewall starts the helper that ends connections when the
    // program lacks the right itself; none by default.
    FirewallHelperCommand firewallHelper = {};
    // The one coordinator of disk jobs, when the caller runs disk work of its
    // own beside the program's and shares it (the tests hold the disks through
    // it); none: the program keeps its own.
    DiskJobCoordinator *diskJobs = nullptr;
    // How the program asks after the on-access guard's service and switches
    // it; none: the installed copy's, for the user running the program.
    std::optional<GuardService::Commands> guardCommands = {};
};

} // namespace brindle
