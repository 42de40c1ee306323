#include "livehelp/player/mp3_player.h"

#include "livehelp/player/mci_command.h"
#include "livehelp/player/mci_error.h"
#include "platform/prompts.h"

#include <QFileInfo>

namespace brindle {

namespace {
const QString kPlayCaption = QStringLiteral("Play");
const QString kPauseCaption = QStringLiteral("Pause");
} // namespace

Mp3Player::Mp3Player(MusicOutput &output, Prompts &prompts, QObject *parent)
    : QObject(parent), m_mci(output), m_prompts(prompts)
{
}

void Mp3Player::setView(const Mp3PlayerView &view)
{
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void Mp3Player::openSong()
{
    Mp3PlayerView view = m_view;
    view.openEnabled = false; // no second dialog while one is open
    setView(view);

    // The dialog opens where the last song came from.
    const QString startFolder =
        m_currentFile.isEmpty() ? QString() : QFileInfo(m_currentFile).absolutePath();
    const QString chosen = m_prompts.chooseOpenFile(QStringLiteral("Open"), startFolder,
                                                    QStringLiteral("mp3 (*.mp3)"));
    if (chosen.isEmpty()) {
        view.openEnabled = true;
        setView(view);
        return;
    }
    m_currentFile = chosen;
    play(m_currentFile);
    // As after a song that plays: Close is the way back to the empty player,
    // also after an error the user has been told of.
    view.status = QStringLiteral("Current File Playing: ") + m_currentFile;
    view.pauseEnabled = true;
    view.backAndCloseEnabled = true;
    setView(view);
}

void Mp3Player::togglePause()
{
    Mp3PlayerView view = m_view;
    if (m_view.pauseCaption == kPlayCaption) {
        view.pauseCaption = kPauseCaption;
        setView(view);
        resume();
    } else {
        view.pauseCaption = kPlayCaption;
        setView(view);
        pause();
    }
}

void Mp3Player::back()
{
    m_mci.sendString(QStringLiteral("stop MP3Play"));
    m_mci.sendString(QStringLiteral("play MP3Play from 0"));
    Mp3PlayerView view = m_view;
    view.pauseCaption = kPauseCaption;
    setView(view);
}

void Mp3Player::closeSong()
{
    stop();
    Mp3PlayerView view = m_view;
    view.pauseEnabled = false;
    view.backAndCloseEnabled = false;
    view.openEnabled = true;
    view.pauseCaption = kPauseCaption;
    view.status = QStringLiteral("File Playing:  None"); // no leading blank, unlike at load
    setView(view);
}

void Mp3Player::play(const QString &file)
{
    // Linux has no short, blank-free paths: the full path goes in quotes, and
    // quotation marks inside it are doubled, so that no file name can add
    // words to the command.
    const int error = m_mci.sendString(QStringLiteral("open ") + mciQuoted(file) +
                                       QStringLiteral(" type MPEGVideo Alias MP3Play"));
    if (error != mci::NoError) {
        m_prompts.inform(title(), mci::errorText(error), Prompts::Icon::Error);
        return;
    }
    m_mci.sendString(QStringLiteral("play MP3Play"));
}

void Mp3Player::pause()
{
    m_mci.sendString(QStringLiteral("pause MP3Play"));
}

void Mp3Player::resume()
{
    m_mci.sendString(QStringLiteral("play MP3Play"));
}

void Mp3Player::stop()
{
    // Either may fail when no song is open; the player is closed all the same.
    m_mci.sendString(QStringLiteral("stop MP3Play"));
    m_mci.sendString(QStringLiteral("close MP3Play"));
}

} // namespace brindle
