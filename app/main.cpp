#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "platform/linux/lock_file_instance.h"
#include "platform/linux/mount_table_drives.h"
#include "platform/linux/netlink_tcp_table.h"
#include "platform/linux/nofollow_file_remover.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/sdl_music_output.h"
#include "platform/linux/sdl_sound_output.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/windows/desktop_shell.h"
#include "platform/linux/windows/qt_prompts.h"
#include "platform/linux/wine_prefix_hives.h"
#include "results/windows/attention_window_sink.h"
#include "ui/windows/antivirus_window.h"

#include <QApplication>

using namespace brindle;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindle Antivirus and Antispyware"));
    QApplication::setApplicationVersion(QStringLiteral("3.3.1"));

    // Everything the program keeps lives beside the executable.
    const QString programFolder = QCoreApplication::applicationDirPath();
    SettingsStore settings(programFolder);
    const DefinitionDatabase database(programFolder, databasePassword(settings));
    const MountTableDrives drives;
    QtPrompts prompts;
    SdlSoundOutput sound;
    SystemClock clock;
    DesktopShell shell;
    AttentionWindowSink attention;
    ProcProcessTable processes;
    PosixDirectoryWalker walker;
    // The registry the registry scanner searches: the Wine prefix's.
    WinePrefixHives registry(WinePrefixHives::prefixFromEnvironment());
    LockFileInstance instance(LockFileInstance::defaultLockFilePath());
    SdlMusicOutput music;
    NoFollowFileRemover remover;
    NetlinkTcpTable tcpTable;

    ProgramServices services{settings, database,  drives,    prompts, sound,    clock,
                             shell,    attention, processes, walker,  registry, remover};
    services.instance = &instance;
    services.music = &music;
    services.tcpTable = &tcpTable;
    // Without CAP_NET_ADMIN the Firewall ends connections through its helper.
    services.firewallHelper = FirewallHelperCommand::find(QCoreApplication::applicationDirPath());
    AntivirusWindow window(services);
    window.load();
    window.show();
    return QApplication::exec();
}
