#pragma once

#include "livehelp/player/mci_interpreter.h"

#include <QObject>
#include <QString>

namespace brindle {

class MusicOutput;
class Prompts;

// What the player's frame shows: its status line and its four buttons.
struct Mp3PlayerView {
    QString status = QStringLiteral(" File Playing:  None");
    bool openEnabled = true;
    bool pauseEnabled = false;
    QString pauseCaption = QStringLiteral("&Pause");
    bool backAndCloseEnabled = false; // the Back and Close buttons go together

    bool operator==(const Mp3PlayerView &) const = default;
};

// The small MP3 player of the chat window: one song at a time, played through
// MCI command strings under the device alias "play". It keeps no list, no
// settings and no files. The frame calls the button handlers and shows view();
// the chat window calls stop() when it opens and when it closes.
class Mp3Player : public QObject {
    Q_OBJECT
public:
    Mp3Player(MusicOutput &output, Prompts &prompts, QObject *parent = nullptr);

    static QString title() { return QStringLiteral("Brindle MP3 Player 1.0"); }

    const Mp3PlayerView &view() const { return m_view; }
    // The full path of the file last opened.
    QString currentFile() const { return m_currentFile; }

    // The buttons: "&Open", "&Pause" / "Play", "&Back", "C&lose".
    void openSong();
    void togglePause();
    void back();
    void closeSong();

    void play(const QString &file);
    void pause();
    void resume();
    void stop();

Q_SIGNALS:
    void viewChanged();

private:
    void setView(const Mp3PlayerView &view);

    MciInterpreter m_mci;
    Prompts &m_prompts;
    Mp3PlayerView m_view;
    QString m_currentFile;
};

} // namespace brindle
