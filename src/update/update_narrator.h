#pragma once

#include "update/definition_updater.h"

#include <QObject>
#include <QString>

namespace brindle {

class Prompts;
class SoundCue;
class StatusBox;

// Tells the user what the definition updater does: it keeps the updater
// window's log (lines joined by CR LF, each step and each failure in the
// order they happened) and turns the updater's signals into the scan status
// box's line, the sound cue and the "Remote file not found" warning.
class UpdateNarrator : public QObject {
    Q_OBJECT
public:
    explicit UpdateNarrator(const DefinitionUpdater &updater, QObject *parent = nullptr);

    // Sends the status line to the scan status box, the cue to the sound
    // cues and the warning to a message box, as the program tells its user.
    void speakThrough(StatusBox &scanStatusBox, SoundCue &soundCue, Prompts &prompts);

    const QString &log() const { return m_log; }

Q_SIGNALS:
    void logChanged(const QString &log);
    void statusLine(const QString &line);
    void cue(const QString &fileName); // obeys the sound mode
    void warning(const QString &caption, const QString &text);

private:
    void setLog(const QString &text);
    void appendLog(const QString &line);
    void onStep(UpdateStep step);
    void onServerNotSet(const QString &stored, const QString &settingPath);
    void onInstalled();

    QString m_log;
};

} // namespace brindle
