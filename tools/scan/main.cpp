#include "core/program_folder.h"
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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindle-scan"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Scans folders for known bad file names, and for files whose content the hash lists "
        "name, with the databases, hash lists and ignore list of a Brindle program folder. "
        "Prints one tab-separated line per detection (file name, "
        "problem name, type, severity, description) on standard output, and the scan's "
        "status lines on standard error; on a terminal, standard error also shows the "
        "scan's progress. Exit status: 0 nothing found, 1 something found, 2 error, "
        "wrong option, or nothing found while some file could not be checked."));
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
    parser.addOptions({programFolder, json, withPath, quiet});
    parser.addPositionalArgument(QStringLiteral("LOCATION"),
                                 QStringLiteral("Folders to scan, in order."),
                                 QStringLiteral("LOCATION..."));

    QFile out;
    QFile err;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly) ||
        !err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    // Not QCommandLineParser::process: it ends a usage error with status 1,
    // which here means that something was found.
    if (!parser.parse(QCoreApplication::arguments()))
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
    options.locations = parser.positionalArguments();
    options.format = parser.isSet(json) ? brindle::ScanOptions::Format::JsonLines
                                        : brindle::ScanOptions::Format::Rows;
    options.withPath = parser.isSet(withPath);
    options.quiet = parser.isSet(quiet);
    options.progress = ::isatty(STDERR_FILENO) == 1;
    return brindle::ScanCommand(options, out, err, STDERR_FILENO).run();
}
