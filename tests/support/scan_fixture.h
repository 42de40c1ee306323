#pragma once

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "definitions/definition_database.h"
#include "platform/linux/posix_directory_walker.h"
#include "scan/report_model.h"
#include "scan/scan_engine.h"
#include "scan/scan_narrator.h"
#include "support/fake_clock.h"
#include "support/fake_process_table.h"
#include "support/recording_attention.h"
#include "support/recording_sound_output.h"
#include "support/temp_program_folder.h"

#include <QStringList>

namespace brindle::test {

// One row of the test's DatabaseMain12.mdb.
struct DefinitionRow {
    QString name, problemName, problemType, severity, description;
};

// Writes the two databases a scan reads into a program folder.
void writeScanDatabases(const QString &programFolder, const QList<DefinitionRow> &definitions,
                        const QStringList &exclusions, const QString &password);

// A program folder, its services and a scan engine over them (its hash lists
// in the program folder's signatures folder), with its
// narrator speaking to a status box, sound cues and notices, and the report
// following it, as in the program.
class ScanFixture {
public:
    explicit ScanFixture(DirectoryWalker *walker = nullptr);

    TempProgramFolder folder;
    QString tempFolder; // the scans' own temp folder
    SettingsStore settings{folder.path()};
    StatusBox statusBox;
    RecordingSoundOutput soundOutput;
    SoundMode soundMode;
    SoundCue sound{soundOutput, folder.path(), soundMode};
    RecordingAttention attention;
    DefinitionDatabase database{folder.path(), QStringLiteral("pelltower9")};
    FakeProcessTable processes;
    PosixDirectoryWalker realWalker;
    FakeClock clock;
    std::unique_ptr<ScanEngine> engine;
    std::unique_ptr<ScanNarrator> narrator;
    ReportModel report;

    QString makeLocation(const QString &name, const QList<QByteArray> &files) const;
    // The program folder's hash lists (none until a test writes one).
    QString signatureFolder() const;
    // Lines of the status box after its header.
    QStringList statusLines() const;
    QStringList reportNames() const;
    const ProblemDetail &reportRow(int row) const { return report.row(row).problem; }
};

} // namespace brindle::test
