#include "scan_command.h"

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "exclude_arguments.h"
#include "location_arguments.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/system_clock.h"
#include "rules/rule_detector.h"
#include "scan/scan_engine.h"
#include "scan/scan_narrator.h"
#include "scan/scan_texts.h"
#include "scan_output.h"
#include "signatures/signature_folder.h"
#include "terminal_progress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDevice>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <optional>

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
        show();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        m_terminal.clear();
    }
    // Blanks the line until the next update, for a line of output.
    void blank() { m_terminal.clear(); }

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

void ScanCommand::tell(const QString &message)
{
    m_err.write("brindle-scan: " + scan_output::errorLine(message));
}

int ScanCommand::fail(const QString &message)
{
    tell(message);
    return 2;
}

int ScanCommand::run()
{
    // Ctrl-C keeps the rows printed so far and says that the scan did not end.
    static const char interrupted[] = "brindle-scan: interrupted\n";
    TerminalProgress::blankOnInterrupt(m_errFd, interrupted);
    if (m_options.locations.isEmpty())
        return fail(
            QStringLiteral("no location given; usage: brindle-scan [OPTION]... LOCATION..."));
    const QString &programFolder = m_options.programFolder;
    if (!QFileInfo(programFolder).isDir())
        return fail(QStringLiteral("program folder not found: ") + programFolder);
    SettingsStore settings(programFolder);
    const DefinitionDatabase database(programFolder, databasePassword(settings));
    QStringList definitionList;
    QString error;
    if (!database.loadDefinitionList(definitionList, &error))
        return fail(error);

    const ExcludeArguments excluded(m_options.excludedFolders, m_options.excludeListFiles);
    if (!excluded.error().isEmpty())
        return fail(excluded.error());
    for (const QString &line : excluded.warnings())
        tell(line);
    m_excludedFolders = excluded.folders();
    const LocationArguments arguments(m_options.locations);
    for (const QString &line : arguments.errors())
        tell(line);
    ScanCounts counts;
    counts.locationErrors = arguments.errors().size();
    Outcome outcome;
    if (!arguments.locations().isEmpty())
        outcome = scan(arguments.locations(), settings, database, definitionList);
    if (m_options.quarantine)
        m_quarantine.moveAll(settings,
                             m_options.format == ScanOptions::Format::JsonLines
                                 ? ScanQuarantine::Format::JsonLines
                                 : ScanQuarantine::Format::Rows,
                             m_out, m_err);
    counts.detections = outcome.detections;
    counts.refused = outcome.result.refused;
    counts.unreadableFolders = outcome.result.unreadableFolders;
    counts.filesNotChecked = outcome.result.content.notChecked;
    printSummary(outcome, arguments.locations(), counts);
    if (counts.refused)
        return fail(scan_texts::autoscanRefusal());
    if (!m_options.quiet) {
        for (const QString &line : std::as_const(outcome.statusLines))
            m_err.write(scan_output::errorLine(line));
    } else if (counts.unreadableFolders > 0) {
        // Part of the scan was not done: said even to a quiet scan.
        m_err.write(scan_output::errorLine(scan_texts::unreadableFoldersLine(
            counts.unreadableFolders, QFile::decodeName(outcome.result.firstUnreadableFolder))));
    }
    return exitStatusFor(counts);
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
    engine.addDetector(
        std::make_shared<RuleDetector>(SignatureFolder::pathIn(m_options.programFolder)));
    engine.setVerdictFile(m_options.programFolder + u'/' + ScanEngine::verdictFileName());
    engine.setScope(m_options.scope);
    engine.setExtraExcludedFolders(m_excludedFolders);
    engine.setDefinitionList(definitionList);
    engine.setAutoscanEngaged(settings.read(settings_schema::autoscan).value_or(OnOff()).isOn());
    // The program's words for the scan, without its sounds and notices.
    const ScanNarrator narrator(engine);
    Outcome outcome;
    QObject::connect(&narrator, &ScanNarrator::statusLine,
                     [&outcome](const QString &line) { outcome.statusLines.append(line); });
    std::optional<ProgressLine> progress;
    if (m_options.progress && !m_options.quiet)
        progress.emplace(engine, m_err, m_errFd);
    // Each detection is printed as the walk finds it, so that an interrupted
    // scan keeps what it found; each file once, also where two locations
    // hold it (a folder and a file in it, the temp folder of every location).
    QSet<QByteArray> printed;
    QObject::connect(&engine, &ScanEngine::fileFound, [&](const Detection &detection) {
        const DetectionIdentity identity = detection.identity();
        const qsizetype before = printed.size();
        printed.insert(identity.file + '\0' + QByteArray::number(qulonglong(identity.kind)));
        if (printed.size() == before)
            return;
        if (progress && m_options.outIsTerminal)
            progress->blank();
        printDetection(detection);
        if (m_options.quarantine)
            m_quarantine.add(detection);
        ++outcome.detections;
    });
    QEventLoop loop;
    QObject::connect(&engine, &ScanEngine::finished, &loop, [&](const ScanResult &result) {
        outcome.result = result;
        loop.quit();
    });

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

void ScanCommand::printDetection(const Detection &detection)
{
    // Standard output carries only results, so that a script can read it as
    // it is; the status lines are for the person at the terminal.
    m_out.write(m_options.format == ScanOptions::Format::JsonLines
                    ? scan_output::detectionJson(detection)
                    : scan_output::detectionRow(detection, m_options.withPath));
    // A reader of a pipe sees it now, and an interrupt cannot lose it.
    if (auto *file = qobject_cast<QFileDevice *>(&m_out))
        file->flush();
}

void ScanCommand::printSummary(const Outcome &outcome, const QStringList &locations,
                               const ScanCounts &counts)
{
    if (m_options.format != ScanOptions::Format::JsonLines)
        return;
    m_out.write(scan_output::summaryJson(
        {locations, outcome.filesLookedAt, outcome.detections, outcome.result.ignoredCount,
         counts.locationErrors, counts.unreadableFolders, outcome.result.firstUnreadableFolder,
         outcome.seconds, exitStatusFor(counts), counts.filesNotChecked,
         outcome.result.content.notLookedInside}));
}

} // namespace brindle
