#include "core/program_folder.h"
#include "history_output.h"
#include "platform/path_text.h"
#include "results/scan_history.h"
#include "scan/version_report.h"
#include "scan_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace {

int usageError(QFile &err, const QString &message)
{
    err.write("brindle-scan: " + message.toUtf8() + " See brindle-scan --help.\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments as given: Qt's own decoding turns the bytes of a path that
    // is not UTF-8 into U+FFFD, after which the path cannot be found.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(brindle::path_text::fromBytes(argv[i]));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindle-scan"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Scans files and folders for known bad file names, and for files whose content the "
        "hash lists name, with the databases, hash lists and ignore list of a Brindle program "
        "folder. Prints one tab-separated line per detected file as it is found (file name, "
        "problem name, type, severity, description) on standard output, and the scan's "
        "status lines on standard error; on a terminal, standard error also shows the "
        "scan's progress. Control characters in names and paths (C0, DEL and C1) are printed "
        "as \"?\" in rows and on standard error; --json keeps them exact. A path that cannot "
        "be scanned is told on standard error and the others are scanned; so is the number "
        "of folders that could not be read and of files that kept changing while they were "
        "read. On an interrupt (Ctrl-C) the rows printed stand and \"interrupted\" goes to "
        "standard error. Exit status: 0 nothing found, 1 something found, 2 nothing found but "
        "part of the scan could not be done (a path, a folder, a file), or an error or wrong "
        "option."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption programFolder(
        QStringLiteral("program-folder"),
        QStringLiteral("The program folder whose databases and settings to use (default: the "
                       "one the program uses: beside this executable, else "
                       "$XDG_DATA_HOME/brindle, made from the default installation)."),
        QStringLiteral("DIR"));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print JSON Lines instead: one object per detection, with the file's "
                       "absolute path, then one summary object."));
    const QCommandLineOption withPath(
        QStringLiteral("with-path"),
        QStringLiteral("Add the file's absolute path to each row as a sixth column (JSON "
                       "Lines always carry it)."));
    const QCommandLineOption quiet(
        QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
        QStringLiteral("Print only the detections: no status lines and no progress (errors "
                       "are still told)."));
    const QCommandLineOption windowProcedure(
        QStringLiteral("window-procedure"),
        QStringLiteral("Scan as the program's window does, not the given paths alone: before "
                       "each location, end any process named like a pass's pattern (such as "
                       "\"*.exe*\"), take in the \".txt\" files of /tmp, and write the scan's "
                       "time to timestamp.txt of the program folder."));
    const QCommandLineOption version(
        QStringLiteral("version"),
        QStringLiteral("Print the program's version, the date and number of the definitions, "
                       "the number of content signatures and the program folder, and exit."));
    const QCommandLineOption exclude(
        QStringLiteral("exclude"),
        QStringLiteral("Do not enter the folder DIR, nor anything below it, however it is "
                       "reached (through a link or a bind mount too); may be given again. "
                       "The folders listed in the program folder's NeverScanned.txt and the "
                       "quarantine are never entered either."),
        QStringLiteral("DIR"));
    const QCommandLineOption excludeFrom(
        QStringLiteral("exclude-from"),
        QStringLiteral("Do not enter the folders listed in FILE, one path a line."),
        QStringLiteral("FILE"));
    const QCommandLineOption quarantine(
        QStringLiteral("quarantine"),
        QStringLiteral("After the scan, move every detected file into the program folder's "
                       "quarantine, as the program's removal does (brindle-quarantine lists "
                       "and restores them), and print where each went: a row \"quarantined\", "
                       "the item's ID and the path, or \"not quarantined\", the reason and the "
                       "path (JSON Lines: objects of type \"quarantined\" with \"id\" and "
                       "\"kept_as\", or \"not_quarantined\" with \"reason\", before the "
                       "summary). A file that cannot be moved stays where it is and is told on "
                       "standard error."));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Print the history of the program's scans, oldest first (the last "
                       "1,000): one row per scan (start, kind, files looked at, detections, "
                       "ignored, removed, seconds, locations), each followed by a row per "
                       "detection whose first column is empty (path, problem name, how it "
                       "was found); with --json, one JSON object per scan. Scans nothing."));
    parser.addOptions({programFolder, json, withPath, quiet, windowProcedure, quarantine, version,
                       exclude, excludeFrom, history});
    parser.addPositionalArgument(QStringLiteral("LOCATION"),
                                 QStringLiteral("Files and folders to scan, in order."),
                                 QStringLiteral("LOCATION..."));

    QFile out;
    QFile err;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly) ||
        !err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    // Not QCommandLineParser::process: it ends a usage error with status 1,
    // which here means that something was found.
    if (!parser.parse(arguments))
        return usageError(err, parser.errorText());
    if (parser.isSet(help))
        parser.showHelp(0);

    brindle::ScanOptions options;
    options.programFolder = parser.value(programFolder);
    if (!parser.isSet(programFolder)) {
        const brindle::ProgramFolder::Choice place = brindle::ProgramFolder::choose(
            brindle::ProgramFolder::standardPlaces(QCoreApplication::applicationDirPath()));
        if (!place.ok()) {
            err.write("brindle-scan: " + place.error.toUtf8() + '\n');
            return 2;
        }
        options.programFolder = place.folder;
    }
    if (parser.isSet(version)) {
        out.write(brindle::version_report::text(options.programFolder).toUtf8());
        return 0;
    }
    if (parser.isSet(history)) {
        const QList<brindle::ScanRecord> records =
            brindle::ScanHistory::read(brindle::ScanHistory::pathIn(options.programFolder));
        out.write(parser.isSet(json) ? brindle::historyJson(records)
                                     : brindle::historyRows(records));
        return 0;
    }
    options.locations = parser.positionalArguments();
    options.format = parser.isSet(json) ? brindle::ScanOptions::Format::JsonLines
                                        : brindle::ScanOptions::Format::Rows;
    options.withPath = parser.isSet(withPath);
    options.quiet = parser.isSet(quiet);
    options.progress = ::isatty(STDERR_FILENO) == 1;
    options.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    options.excludedFolders = parser.values(exclude);
    options.excludeListFiles = parser.values(excludeFrom);
    options.quarantine = parser.isSet(quarantine);
    options.scope = parser.isSet(windowProcedure) ? brindle::ScanScope::WholeProcedure
                                                  : brindle::ScanScope::LocationsOnly;
    return brindle::ScanCommand(options, out, err, STDERR_FILENO).run();
}
