#pragma once

#include "platform/linux/nofollow_file_remover.h"
#include "program/program_services.h"
#include "program_fixture.h"
#include "scan/disk_job_coordinator.h"
#include "support/fake_process_table.h"
#include "support/fake_registry_hives.h"

#include <memory>

namespace brindle::test {

// What a Program runs on in the tests: a temporary program folder with its
// settings and databases, the fakes behind the platform interfaces, the real
// file removal, and the walker the test chooses. A test that holds the disks
// with a job of its own makes m_diskJobs before the program, which then
// shares it.
template <typename Walker> class ProgramParts {
protected:
    // The services over these parts. The scans' temp folder is one of the
    // test's own, not the machine's /tmp.
    ProgramServices programServices()
    {
        ProgramServices services{*m_settings,
                                 *m_database,
                                 m_drives,
                                 m_prompts,
                                 m_sound,
                                 m_clock,
                                 m_shell,
                                 m_attention,
                                 m_processes,
                                 m_walker,
                                 m_registry,
                                 m_remover,
                                 QStringLiteral("/"),
                                 m_folder->makeFolder(QStringLiteral("temp"))};
        services.diskJobs = m_diskJobs.get();
        return services;
    }

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<DefinitionDatabase> m_database;
    FixedDrives m_drives{QStringList{QStringLiteral("/")}};
    ScriptedPrompts m_prompts;
    RecordingSoundOutput m_sound;
    FakeClock m_clock;
    RecordingShell m_shell;
    RecordingAttention m_attention;
    FakeProcessTable m_processes;
    Walker m_walker;
    FakeRegistryHives m_registry;
    NoFollowFileRemover m_remover;
    std::unique_ptr<DiskJobCoordinator> m_diskJobs;
};

} // namespace brindle::test
