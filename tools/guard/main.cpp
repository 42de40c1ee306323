// brindle-guard: on-access protection. Run by hand on one mount to try it:
//   brindle-guard --program-folder DIR --mount PATH
#include "guard_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

// Turns the command line into GuardCommand's options and returns the exit code of its run, which
// lasts until a signal ends the guard. No option is checked for presence here: one left out reads
// as an empty value, and run() answers a missing program folder with a message and code 2.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindle-guard"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Refuses the opening and running of detected files on the given mounts."));
    parser.addHelpOption();
    const QCommandLineOption programFolder(
        QStringLiteral("program-folder"),
        QStringLiteral("The program folder whose definitions and lists judge the files."),
        QStringLiteral("DIR"));
    const QCommandLineOption mount(QStringLiteral("mount"),
                                   QStringLiteral("A path on a mount to guard (repeatable)."),
                                   QStringLiteral("PATH"));
    const QCommandLineOption defaultsOf(
        QStringLiteral("defaults-of"),
        QStringLiteral("Guard the mounts of this user's home, the temporary folders and the "
                       "user's removable disks (the service)."),
        QStringLiteral("USER"));
    const QCommandLineOption noticeSocket(
        QStringLiteral("notice-socket"),
        QStringLiteral("A Unix socket at which the user's program hears of each refused file."),
        QStringLiteral("PATH"));
    parser.addOption(noticeSocket);
    parser.addOption(programFolder);
    parser.addOption(mount);
    parser.addOption(defaultsOf);
    // Leaves the process itself after --help or on an unknown option, so the code below sees only
    // a command line that parsed.
    parser.process(app);
    brindle::GuardCommand::Options options;
    options.programFolder = parser.value(programFolder);
    // Paths go on as the bytes the file system uses, one entry for each --mount given.
    for (const QString &path : parser.values(mount))
        options.mounts.append(QFile::encodeName(path));
    // Empty when not given, which makes the guard skip the user lookup and that user's default
    // folders; an empty notice socket likewise means that none is opened.
    options.defaultsOfUser = QFile::encodeName(parser.value(defaultsOf));
    options.noticeSocket = QFile::encodeName(parser.value(noticeSocket));
    return brindle::GuardCommand(std::move(options)).run();
}
