#pragma once

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "platform/linux/dbus/freedesktop_notifications.h"
#include "platform/linux/mount_table_drives.h"
#include "platform/linux/netlink_tcp_table.h"
#include "platform/linux/nofollow_file_remover.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/sdl_music_output.h"
#include "platform/linux/sdl_sound_output.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/windows/desktop_shell.h"
#include "platform/linux/wine_prefix_hives.h"
#include "program/program_services.h"
#include "results/windows/attention_window_sink.h"

namespace brindle {

// The real platform services of the program over one program folder, made
// in one place for the program and for the bench that measures it as it
// runs.
struct RealServices {
    explicit RealServices(const QString &programFolder)
        : settings(programFolder), database(programFolder, databasePassword(settings)),
          // The registry the registry scanner searches: the Wine prefix's.
          registry(WinePrefixHives::prefixFromEnvironment())
    {
    }

    // What the program is given; `prompts` are the dialogs it asks through.
    ProgramServices services(Prompts &prompts)
    {
        ProgramServices given{settings, database,  drives,    prompts, sound,    clock,
                              shell,    attention, processes, walker,  registry, remover};
        given.music = &music;
        given.tcpTable = &tcpTable;
        given.notifications = &notifications;
        return given;
    }

    SettingsStore settings;
    const DefinitionDatabase database;
    const MountTableDrives drives;
    SdlSoundOutput sound;
    SystemClock clock;
    DesktopShell shell;
    AttentionWindowSink attention;
    ProcProcessTable processes;
    PosixDirectoryWalker walker;
    WinePrefixHives registry;
    SdlMusicOutput music;
    NoFollowFileRemover remover;
    NetlinkTcpTable tcpTable;
    FreedesktopNotifications notifications;
};

} // namespace brindle
