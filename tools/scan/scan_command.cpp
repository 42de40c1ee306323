#include "scan_command.h"

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/system_clock.h"
#include "scan/scan_engine.h"
#include "scan/scan_narrator.h"
#include "scan/scan_texts.h"
#include "scan_output.h"
#include "signatures/signature_folder.h"
#include "terminal_progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace brindle {

namespace {

// A few updates a second: enough to see the walk move, few enough that
// writing them costs nothing and a slow terminal keeps up.
constexpr int kProgressIntervalMs = 250;

// The progress line of a running scan: the engine's counts, the folder of the
// file it last reported, the time since the start.
class ProgressLine {
public:
    ProgressLine(const ScanEngine &engine, QIODevice &terminal, int terminalFd)
        : m_engine(engine), m_terminal(terminal), m_terminalFd(terminalFd)
    {
        QObject::connect(&engine, &ScanEngine::locationStarted, &m_timer,
                         [this](DiskJob, const QString &location) { m_folder = location; });
        QObject::connect(&engine, &ScanEngine::progress, &m_timer,
                         [this](const QString &currentFile) {
                             m_folder = currentFile.left(currentFile.lastIndexOf(u'/') + 1);
                         });
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { show(); });
        m_timer.setInterval(kProgressIntervalMs);
    }

    // Shows the first line at once, then follows the walk.
    void start()
    {
        m_elapsed.start();
        TerminalProgress::blankOnInterrupt(m_terminalFd);
        show();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        m_terminal.clear();
    }

private:
    void show()
    {
        const WalkTally &tally = m_engine.walkTally();
        m_terminal.show({tally.entriesLookedAt.load(), tally.knownNamesFound.load(), m_folder,
                         m_elapsed.elapsed()},
                        terminalColumns(m_terminalFd));
    }

    const ScanEngine &m_engine;
    TerminalProgress m_terminal;
    int m_terminalFd;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    QString m_folder;
};

} // namespace

ScanCommand::ScanCommand(ScanOptions options, QIODevice &out, QIODevice &err, int errFd)
    : m_options(std::move(options)), m_out(out), m_err(err), m_errFd(errFd)
{
}

int ScanCommand::fail(const QString &message)
{
    m_err.write("brindle-scan: " + scan_output::oneLineField(message).toUtf8() + '\n');
    return 2;
}

std::optional<QStringList> ScanCommand::scanList()
{
    if (m_options.locations.isEmpty()) {
        fail(QStringLiteral("no location given; usage: brindle-scan [OPTION]... LOCATION..."));
        return std::nullopt;
    }
    QStringList scanList;
    for (const QString &location : std::as_const(m_options.locations)) {
        const QFileInfo info(location);
        if (!info.isDir()) {
            fail(QStringLiteral("not a folder: ") + location);
            return std::nullopt;
        }
        scanList.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    return scanList;
}

int ScanCommand::run()
{
    const std::optional<QStringList> locations = scanList();
    if (!locations)
        return 2;
    const QString &programFolder = m_options.programFolder;
    if (!QFileInfo(programFolder).isDir())
        return fail(QStringLiteral("program folder not found: ") + programFolder);
    SettingsStore settings(programFolder);
    const DefinitionDatabase database(programFolder, databasePassword(settings));
    QStringList definitionList;
    QString error;
    if (!database.loadDefinitionList(definitionList, &error))
        return fail(error);

    const Outcome outcome = scan(*locations, settings, database, definitionList);
    // A scan that was refused searched nothing: it must not read as clean;
    // nor one that found nothing but could not check some file (as clamscan
    // says 2 for an error).
    const int exitStatus = outcome.result.refused              ? 2
                           : !outcome.detections.isEmpty()     ? 1
                           : outcome.result.content.notChecked ? 2
                                                               : 0;
    printResults(outcome, *locations, exitStatus);
    if (outcome.result.refused)
        return fail(scan_texts::autoscanRefusal());
    if (!m_options.quiet) {
        for (const QString &line : std::as_const(outcome.statusLines))
            m_err.write(scan_output::oneLineField(line).toUtf8() + '\n');
    }
    return exitStatus;
}

ScanCommand::Outcome ScanCommand::scan(const QStringList &locations, SettingsStore &settings,
                                       const DefinitionDatabase &database,
                                       const QStringList &definitionList)
{
    ProcProcessTable processes;
    PosixDirectoryWalker walker;
    SystemClock clock;
    ScanEngine engine({settings, database, processes, walker, clock, ScanEngine::systemTempFolder(),
                       SignatureFolder::pathIn(m_options.programFolder)});
    engine.setDefinitionList(definitionList);
    engine.setAutoscanEngaged(settings.read(settings_schema::autoscan).value_or(OnOff()).isOn());
    // The program's words for the scan, without its sounds and notices.
    const ScanNarrator narrator(engine);
    Outcome outcome;
    QObject::connect(&narrator, &ScanNarrator::statusLine,
                     [&outcome](const QString &line) { outcome.statusLines.append(line); });
    QObject::connect(&engine, &ScanEngine::detected, [&outcome](const Detection &detection) {
        outcome.detections.append(detection);
    });
    QEventLoop loop;
    QObject::connect(&engine, &ScanEngine::finished, &loop, [&](const ScanResult &result) {
        outcome.result = result;
        loop.quit();
    });

    std::optional<ProgressLine> progress;
    if (m_options.progress && !m_options.quiet)
        progress.emplace(engine, m_err, m_errFd);
    QElapsedTimer elapsed;
    elapsed.start();
    engine.startManualScan(locations);
    // Started once the first location is known, so that the first line names it.
    if (progress)
        progress->start();
    if (engine.isRunning())
        loop.exec();
    if (progress)
        progress->stop();
    outcome.seconds = elapsed.elapsed() / 1000.0;
    outcome.filesLookedAt = engine.walkTally().entriesLookedAt.load();
    return outcome;
}

void ScanCommand::printResults(const Outcome &outcome, const QStringList &locations, int exitStatus)
{
    // Standard output carries only results, so that a script can read it as
    // it is; the status lines are for the person at the terminal.
    const bool json = m_options.format == ScanOptions::Format::JsonLines;
    for (const Detection &detection : outcome.detections) {
        m_out.write(json ? scan_output::detectionJson(detection)
                         : scan_output::detectionRow(detection, m_options.withPath));
    }
    if (json) {
        m_out.write(
            scan_output::summaryJson({locations, outcome.filesLookedAt, outcome.detections.size(),
                                      outcome.result.ignoredCount, outcome.seconds, exitStatus,
                                      outcome.result.content.notChecked}));
    }
}

} // namespace brindle
