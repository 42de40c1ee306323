#include "scan_command.h"

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/system_clock.h"
#include "platform/sound_output.h"
#include "scan/scan_procedure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brindle {

namespace {

// A tool run from scripts plays no sounds.
class SilentOutput final : public SoundOutput {
public:
    void playWav(const QString &) override {}
};

class CollectedAttention final : public AttentionSink {
public:
    void ShowAttention(const QString &message) override { messages.append(message); }
    QStringList messages;
};

} // namespace

ScanCommand::ScanCommand(QString programFolder, QStringList locations, QTextStream &out,
                         QTextStream &err)
    : m_programFolder(std::move(programFolder)), m_locations(std::move(locations)), m_out(out),
      m_err(err)
{
}

QString ScanCommand::oneLineField(QString field)
{
    for (QChar &c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return field;
}

int ScanCommand::fail(const QString &message)
{
    m_err << "brindle-scan: " << oneLineField(message) << Qt::endl;
    return 2;
}

int ScanCommand::run()
{
    if (m_locations.isEmpty())
        return fail(QStringLiteral(
            "no location given; usage: brindle-scan [--program-folder DIR] LOCATION..."));
    QStringList scanList;
    for (const QString &location : std::as_const(m_locations)) {
        const QFileInfo info(location);
        if (!info.isDir())
            return fail(QStringLiteral("not a folder: ") + location);
        scanList.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    if (!QFileInfo(m_programFolder).isDir())
        return fail(QStringLiteral("program folder not found: ") + m_programFolder);

    SettingsStore settings(m_programFolder);
    const DefinitionDatabase database(m_programFolder, databasePassword(settings));
    QStringList definitionList;
    QString error;
    if (!database.loadDefinitionList(definitionList, &error))
        return fail(error);

    StatusBox statusBox;
    QStringList statusLines;
    QObject::connect(&statusBox, &StatusBox::lineAppended,
                     [&statusLines](const QString &line, bool) { statusLines.append(line); });
    SilentOutput silence;
    SoundMode soundMode;
    SoundCue sound(silence, m_programFolder, soundMode);
    CollectedAttention attention;
    ProcProcessTable processes;
    PosixDirectoryWalker walker;
    SystemClock clock;
    ScanProcedure procedure({settings, statusBox, sound, attention, database, processes, walker,
                             clock, ScanProcedure::systemTempFolder()});
    procedure.setDefinitionList(definitionList);
    procedure.setAutoscanStatus(
        settings.readValue(QStringLiteral("Autoscan.txt")).value_or(QString()));

    QEventLoop loop;
    QObject::connect(&procedure, &ScanProcedure::finished, &loop, &QEventLoop::quit);
    procedure.startManualScan(scanList);
    if (procedure.isRunning())
        loop.exec();

    for (const ProblemDetail &row : procedure.reportRows()) {
        m_out << oneLineField(row.fileName) << '\t' << oneLineField(row.problemName) << '\t'
              << oneLineField(row.problemType) << '\t' << oneLineField(row.severity) << '\t'
              << oneLineField(row.description) << '\n';
    }
    for (const QString &line : std::as_const(statusLines))
        m_out << oneLineField(line) << '\n';
    m_out.flush();

    // A scan that was refused searched nothing: it must not read as clean.
    if (!attention.messages.isEmpty())
        return fail(attention.messages.constFirst());
    return procedure.reportRows().isEmpty() ? 0 : 1;
}

} // namespace brindle
