#include "core/program_folder.h"
#include "scan_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindle-scan"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Scans folders for known bad file names with the databases and ignore list of a "
        "Brindle program folder. Prints one tab-separated line per detection (file name, "
        "problem name, type, severity, description) on standard output, and the scan's "
        "status lines on standard error. Exit status: 0 nothing found, 1 something found, "
        "2 error or wrong option."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption programFolder(
        QStringLiteral("program-folder"),
        QStringLiteral("The program folder whose databases and settings to use (default: the "
                       "one the program uses: beside this executable, else "
                       "$XDG_DATA_HOME/brindle, made from the default installation)."),
        QStringLiteral("DIR"));
    parser.addOption(programFolder);
    parser.addPositionalArgument(QStringLiteral("LOCATION"),
                                 QStringLiteral("Folders to scan, in order."),
                                 QStringLiteral("LOCATION..."));

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Not QCommandLineParser::process: it ends a usage error with status 1,
    // which here means that something was found.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "brindle-scan: " << parser.errorText() << " See brindle-scan --help." << Qt::endl;
        return 2;
    }
    if (parser.isSet(help))
        parser.showHelp(0);
    QString folder = parser.value(programFolder);
    if (!parser.isSet(programFolder)) {
        const brindle::ProgramFolder::Choice place = brindle::ProgramFolder::choose(
            brindle::ProgramFolder::standardPlaces(QCoreApplication::applicationDirPath()));
        if (!place.ok()) {
            err << "brindle-scan: " << place.error << Qt::endl;
            return 2;
        }
        folder = place.folder;
    }
    return brindle::ScanCommand(folder, parser.positionalArguments(), out, err).run();
}
