/*
 * Carries out MCI command strings on a single music output. sendString parses the text and hands
 * it to open, play or holdOrClose, which answer with an error code or NoError. m_device holds the
 * name of the open song and is empty when nothing is open; the other commands must name that
 * device, so "open" has to succeed first.
 */
#include "livehelp/player/mci_interpreter.h"

#include "livehelp/player/mci_command.h"
#include "livehelp/player/mci_error.h"

namespace brindle {

namespace {

// The "keyword value" pairs after the device name; only `allowed` keywords
// may appear, each with a value.
int readPairs(const QStringList &arguments, const QStringList &allowed, QStringList &values)
{
    // One null string per allowed keyword, so a caller can tell which were left out. With type and
    // alias allowed, "alias song" gives a null string and "song".
    values = QStringList(allowed.size());
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const qsizetype which = allowed.indexOf(arguments[i].toLower());
        if (which < 0)
            return mci::UnrecognizedKeyword;
        if (i + 1 >= arguments.size())
            return mci::MissingStringArgument;
        // Values land at the keyword's place in `allowed`, so the order in the command does not
        // matter; a repeated keyword keeps its last value.
        values[which] = arguments[i + 1];
    }
    return mci::NoError;
}

int loadError(MusicOutput::LoadResult result)
{
    switch (result) {
    case MusicOutput::LoadResult::Loaded:
        return mci::NoError;
    case MusicOutput::LoadResult::NoFile:
        return mci::FileNotFound;
    case MusicOutput::LoadResult::NotMusic:
        return mci::InvalidFile;
    case MusicOutput::LoadResult::NoDevice:
        return mci::Hardware;
    }
    return mci::InvalidFile;
}

} // namespace

MciInterpreter::MciInterpreter(MusicOutput &output) : m_output(output)
{
}

MciInterpreter::~MciInterpreter()
{
    // The output is borrowed by reference, so a song still open is unloaded here rather than left
    // loaded in it.
    if (!m_device.isEmpty())
        m_output.unload();
}

int MciInterpreter::sendString(const QString &text)
{
    const MciCommand command = MciCommand::parse(text);
    if (command.error != mci::NoError)
        return command.error;
    if (command.verb == u"open")
        return open(command);
    if (command.verb == u"play")
        return play(command);
    if (command.verb == u"pause" || command.verb == u"stop" || command.verb == u"close")
        return holdOrClose(command);
    return mci::UnrecognizedCommand;
}

bool MciInterpreter::isOpenDevice(const QString &name) const
{
    return !m_device.isEmpty() && m_device.compare(name, Qt::CaseInsensitive) == 0;
}

int MciInterpreter::open(const MciCommand &command)
{
    QStringList values;
    // NoError is 0, so the condition holds for real errors only.
    if (const int error =
            readPairs(command.arguments, {QStringLiteral("type"), QStringLiteral("alias")}, values))
        return error;
    const QString &type = values[0];
    if (!type.isEmpty() && type.compare(u"mpegvideo", Qt::CaseInsensitive) != 0)
        return mci::InvalidDeviceName;
    // Without an alias, the file name as written becomes the name that later commands must use.
    const QString name = values[1].isEmpty() ? command.device : values[1];
    // Tested before the general "something is open" case below, which would otherwise hide the
    // more exact error.
    if (isOpenDevice(name))
        return mci::DuplicateAlias;
    if (!m_device.isEmpty())
        return mci::MustUseShareable; // one song at a time: the music stream is single
    if (const int error = loadError(m_output.load(command.device)))
        return error;
    // Set only after the load succeeded, so a failed "open" leaves no device open and another can
    // be tried.
    m_device = name;
    return mci::NoError;
}

int MciInterpreter::play(const MciCommand &command)
{
    if (!isOpenDevice(command.device))
        return mci::InvalidDeviceName;
    QStringList values;
    if (const int error = readPairs(command.arguments, {QStringLiteral("from")}, values))
        return error;
    // Without a "from" pair the output is started with no position given.
    if (values[0].isNull()) {
        m_output.play();
        return mci::NoError;
    }
    bool isNumber = false;
    const qint64 from = values[0].toLongLong(&isNumber);
    // "from 1500" passes and "from 0" is allowed, while "from -1" and "from 1.5" are refused
    // before the output is touched.
    if (!isNumber || from < 0)
        return mci::BadInteger;
    m_output.playFrom(from);
    return mci::NoError;
}

int MciInterpreter::holdOrClose(const MciCommand &command)
{
    if (!isOpenDevice(command.device))
        return mci::InvalidDeviceName;
    // These verbs take nothing after the device name, so "stop song now" is refused and playback
    // is left as it was.
    if (!command.arguments.isEmpty())
        return mci::UnrecognizedKeyword;
    if (command.verb == u"close") {
        m_output.unload();
        // Clearing the name allows the next "open" and keeps the destructor from unloading a
        // second time.
        m_device.clear();
    } else {
        // "stop" acts just like "pause": the device stays open, and a later "play" needs no new
        // "open".
        m_output.pause();
    }
    return mci::NoError;
}

} // namespace brindle
