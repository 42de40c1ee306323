#pragma once

#include "results_fixture.h"
#include "support/event_deadline.h"
#include "support/tree_builder.h"

#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "platform/linux/nofollow_file_remover.h"
#include "platform/linux/posix_directory_walker.h"
#include "quarantine/quarantine_store.h"
#include "results/removal_session.h"
#include "scan/disk_job_coordinator.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ftw.h>
#include <stdio.h>

#include <memory>

namespace brindle::test {

// Three "drives" (folders of one temporary folder; the program folder is
// "program" on the third), the real walker and
// remover, and a RemovalSession over them.
struct RemovalFixture {
    RemovalFixture()
        : drive1(dir.path() + QStringLiteral("/d1")), drive2(dir.path() + QStringLiteral("/d2")),
          drive3(dir.path() + QStringLiteral("/d3"))
    {
        for (const TreeBuilder *drive : {&drive1, &drive2, &drive3}) {
            QDir().mkpath(drive->root());
            drives.roots.append(drive->root());
        }
        soundMode.set(SoundMode::onPermanently());
        diskJobs.tellIn(statusBox);
        session = std::make_unique<RemovalSession>(
            RemovalSession::Services{results.report, drives, walker, remover, prompts, statusBox,
                                     sound, ProtectedPaths(drive3.rawRoot() + "/program"),
                                     &diskJobs, nullptr, [this] { return excludedFolders; }});
    }

    // The session again, now keeping what it removes in the program folder's
    // quarantine.
    void useQuarantine(const QuarantineStore::Bounds &bounds = {})
    {
        QDir().mkpath(drive3.root() + QStringLiteral("/program"));
        quarantine = std::make_unique<QuarantineStore>(
            drive3.root() + QStringLiteral("/program/quarantine"), bounds);
        QVERIFY(quarantine->open());
        RemovalSession::Services services{results.report,
                                          drives,
                                          walker,
                                          remover,
                                          prompts,
                                          statusBox,
                                          sound,
                                          ProtectedPaths(drive3.rawRoot() + "/program"),
                                          &diskJobs,
                                          nullptr,
                                          [this] { return excludedFolders; }};
        services.quarantine = quarantine.get();
        session = std::make_unique<RemovalSession>(services);
    }

    // Names that are no UTF-8 defeat QTemporaryDir's clean-up; remove by bytes.
    ~RemovalFixture()
    {
        nftw(
            QFile::encodeName(dir.path()).constData(),
            [](const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }

    // Runs searchInstances to its end; false when it did not end in time.
    bool search()
    {
        QSignalSpy finished(session.get(), &RemovalSession::searchFinished);
        session->searchInstances();
        return finished.wait(brindle::test::deadlineMs());
    }
    // The status box's lines after its header.
    QStringList statusLines() const
    {
        return statusBox.text().split(QStringLiteral("\r\n")).mid(1);
    }
    QStringList listed() const { return session->instanceModel().stringList(); }

    // Named so that no protected fragment (such as "windows") is in its path.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/brindle-removal-XXXXXX")};
    TreeBuilder drive1, drive2, drive3;
    ScanResultsFixture results;
    FixedDrives drives;
    PosixDirectoryWalker walker;
    NoFollowFileRemover remover;
    ScriptedPrompts prompts;
    StatusBox statusBox;
    DiskJobCoordinator diskJobs;
    RecordingSoundOutput soundOutput;
    SoundMode soundMode;
    SoundCue sound{soundOutput, QStringLiteral("/nonexistent"), soundMode};
    std::unique_ptr<QuarantineStore> quarantine;
    std::unique_ptr<RemovalSession> session;
    // The folders each search must pass by.
    QList<QByteArray> excludedFolders;
};

} // namespace brindle::test
