/*
 * Maps the codes that MciCommand::parse and MciInterpreter return to the sentences shown to the
 * user. A new code in the enumeration needs a case here, or it falls through to the general text
 * at the end.
 */
#include "livehelp/player/mci_error.h"

namespace brindle::mci {

QString errorText(int code)
{
    switch (code) {
    case NoError:
        return QStringLiteral("The command was carried out.");
    case UnrecognizedKeyword:
        return QStringLiteral("The command holds a word that the media player does not know.");
    case UnrecognizedCommand:
        return QStringLiteral("The media player does not know this command.");
    case Hardware:
        return QStringLiteral("The sound device cannot be opened. Check that the computer has a "
                              "working sound output and that no other program holds it.");
    // The text names two causes because the interpreter returns this code both for a device that
    // is not open and for an unsupported type in "open".
    case InvalidDeviceName:
        return QStringLiteral("No media device is open under this name, or the device type is "
                              "unknown.");
    // Arises when a keyword is the last word, as in "play song from".
    case MissingStringArgument:
        return QStringLiteral("A word of the command needs a value after it.");
    // Negative positions get this code too, not just text that is no number.
    case BadInteger:
        return QStringLiteral("A number in the command is not a whole number of milliseconds.");
    case FileNotFound:
        return QStringLiteral("The file cannot be found. Check that the path and the file name "
                              "are correct.");
    case DuplicateAlias:
        return QStringLiteral("A media device is already open under this alias. Close it first.");
    // Returned when "open" uses a new name while another song is open; reusing the open name gives
    // DuplicateAlias instead.
    case MustUseShareable:
        return QStringLiteral("The media player is busy with another song. Close it first.");
    case MissingDeviceName:
        return QStringLiteral("The command names no device.");
    case NoClosingQuote:
        return QStringLiteral("A quoted text in the command has no closing quotation mark.");
    case InvalidFile:
        return QStringLiteral("The file cannot be played: it is empty, damaged or not an MP3 "
                              "file.");
    // The parameter is a plain int, so values outside the enumeration can arrive here.
    default:
        return QStringLiteral("Unknown media player error.");
    }
}

} // namespace brindle::mci
