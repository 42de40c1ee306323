#pragma once

#include "scan/content_tally.h"
#include "scan/disk_job.h"

#include <QObject>
#include <QString>

namespace brindle {

class AttentionSink;
class ScanEngine;
class SoundCue;
class StatusBox;
struct ScanResult;

// Tells the user what the scan engine does: it turns the engine's signals
// into the status lines, sound cues and Attention notices each kind of scan
// gives, in their order, and into the two labels of the scan page. The
// program sends each to the status box, the sound cues and the Attention
// window; brindle-scan prints the lines and leaves the rest.
class ScanNarrator : public QObject {
    Q_OBJECT
public:
    // Where the scan status box's caret goes after a line.
    enum class Caret { Stays, ToEnd };
    // Whether a cue obeys the sound mode or always plays.
    enum class Gate { SoundMode, Always };
    Q_ENUM(Caret)
    Q_ENUM(Gate)

    explicit ScanNarrator(const ScanEngine &scan, QObject *parent = nullptr);

    // Sends the lines to the scan status box, the cues to the sound cues and
    // the notices to the Attention window, as the program tells its user.
    void speakThrough(StatusBox &statusBox, SoundCue &sound, AttentionSink &attention);

    // What the user must hear of a load of the hash lists: one line for each
    // list refused or read with lines skipped, nothing for a clean load. Told
    // when the lists are loaded, not at every scan that uses them.
    void tellDetectorLoad(const QStringList &statusLines);
    // The Active Agent was switched on or off. Once it is off, the scan
    // page's line its passes set ends: at once, or as its last pass ends.
    void tellAgentSwitched(bool on);

Q_SIGNALS:
    void statusLine(const QString &line, brindle::ScanNarrator::Caret caret);
    void cue(const QString &fileName, brindle::ScanNarrator::Gate gate);
    void attention(const QString &message);
    // The scan page's status line (Label19) and its count (labListCount).
    void statusLabelChanged(const QString &text);
    void countLabelChanged(const QString &text);

private:
    void onStarted(DiskJob job);
    void onLocationStarted(DiskJob job);
    void onFinished(const ScanResult &result);
    void tellManualResults(const ScanResult &result);
    void tellSingleLocationResults(const ScanResult &result);
    void tellContentCounts(const ContentTally::Counts &counts);
    void showStatusLabel(const QString &text, bool byTheAgent);

    const ScanEngine &m_scan;
    bool m_labelByTheAgent = false; // the page's line is the agent's
    bool m_agentEnding = false;     // switched off while its pass runs
};

} // namespace brindle
