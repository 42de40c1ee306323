/*
 * Turns the command line into QuarantineOptions and hands them, with the two output streams, to
 * one QuarantineCommand whose status becomes the process's. The streams are opened before parsing,
 * so that a parse error can be told. Then the program folder is settled, then the command with its
 * arguments, and last --to, which depends on the command. Each failure on the way returns 2 before
 * the quarantine is touched.
 */
#include "core/program_folder.h"
#include "quarantine_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

int usageError(QFile &err, const QString &message)
{
    err.write("brindle-quarantine: " + message.toUtf8() + " See brindle-quarantine --help.\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindle-quarantine"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists, restores and deletes the files that Brindle's removal kept in the quarantine "
        "of a program folder. Commands: list (the default): one tab-separated line per item "
        "(ID, when kept, size, detection, original path); restore ID: the file back at its "
        "place with its mode, times and owner, or at --to PATH; nothing standing there is "
        "replaced; delete ID: the item for ever; empty: every item for ever. Exit status: 0 "
        "done, 1 not restored or no such item, 2 error or wrong option."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption programFolder(
        QStringLiteral("program-folder"),
        QStringLiteral("The program folder whose quarantine to use (default: the one the "
                       "program uses: beside this executable, else $XDG_DATA_HOME/brindle)."),
        QStringLiteral("DIR"));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("list prints JSON Lines instead: one object per item."));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("restore puts the file here instead."),
                                QStringLiteral("PATH"));
    parser.addOptions({programFolder, json, to});
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("list, restore ID, delete ID or empty."),
                                 QStringLiteral("[COMMAND [ID]]"));

    QFile out;
    QFile err;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly) ||
        !err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    // parse() only reports an error, where process() would end the program with status 1, which
    // here means that an item was not restored or not found.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(err, parser.errorText());
    // parse() merely records --help. showHelp() ends the process, so nothing below runs.
    if (parser.isSet(help))
        parser.showHelp(0);

    brindle::QuarantineOptions options;
    options.programFolder = parser.value(programFolder);
    // The question is whether the option was given, not whether it has a value: an empty DIR does
    // not fall back to the standard places, and run() refuses it as no folder.
    if (!parser.isSet(programFolder)) {
        const brindle::ProgramFolder::Choice place = brindle::ProgramFolder::choose(
            brindle::ProgramFolder::standardPlaces(QCoreApplication::applicationDirPath()));
        if (!place.ok()) {
            err.write("brindle-quarantine: " + place.error.toUtf8() + '\n');
            return 2;
        }
        options.programFolder = place.folder;
    }
    QStringList positional = parser.positionalArguments();
    // Taking the command off leaves its own arguments: "restore 7" gives the command "restore" and
    // the arguments {"7"}. Without any word the default "list" stands.
    if (!positional.isEmpty())
        options.command = positional.takeFirst();
    options.arguments = positional;
    options.json = parser.isSet(json);
    if (parser.isSet(to)) {
        if (options.command != QStringLiteral("restore"))
            return usageError(err, QStringLiteral("--to goes with restore."));
        // A relative PATH counts from the folder the user is in: "a.txt" given in /home/u becomes
        // /home/u/a.txt.
        options.target = QFile::encodeName(QDir::current().absoluteFilePath(parser.value(to)));
    }
    return brindle::QuarantineCommand(options, out, err).run();
}
