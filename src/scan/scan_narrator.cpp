#include "scan/scan_narrator.h"

#include "core/attention_sink.h"
#include "core/sound_cue.h"
#include "core/status_box.h"
#include "scan/scan_engine.h"
#include "scan/scan_texts.h"

#include <QFile>

#include <QFile>

namespace brindle {

using namespace scan_texts;

ScanNarrator::ScanNarrator(const ScanEngine &scan, QObject *parent) : QObject(parent), m_scan(scan)
{
    connect(&scan, &ScanEngine::started, this, &ScanNarrator::onStarted);
    connect(&scan, &ScanEngine::locationStarted, this,
            [this](DiskJob job) { onLocationStarted(job); });
    connect(&scan, &ScanEngine::refused, this, [this] { Q_EMIT attention(autoscanRefusal()); });
    connect(&scan, &ScanEngine::stopped, this,
            [this] { Q_EMIT statusLine(interruptedLine(), Caret::Stays); });
    connect(&scan, &ScanEngine::finished, this, &ScanNarrator::onFinished);
    connect(&scan, &ScanEngine::detectorLoaded, this, &ScanNarrator::tellDetectorLoad);
}

void ScanNarrator::speakThrough(StatusBox &statusBox, SoundCue &sound, AttentionSink &attention)
{
    connect(this, &ScanNarrator::statusLine, &statusBox,
            [&statusBox](const QString &line, Caret caret) {
                if (caret == Caret::ToEnd)
                    statusBox.appendAndScroll(line);
                else
                    statusBox.append(line);
            });
    connect(this, &ScanNarrator::cue, this, [&sound](const QString &fileName, Gate gate) {
        if (gate == Gate::Always)
            sound.play(fileName);
        else
            sound.playGated(fileName);
    });
    connect(this, &ScanNarrator::attention, this,
            [&attention](const QString &message) { attention.showAttention(message); });
}

void ScanNarrator::tellDetectorLoad(const QStringList &statusLines)
{
    for (const QString &line : statusLines)
        Q_EMIT statusLine(line, Caret::Stays);
}

void ScanNarrator::tellAgentSwitched(bool on)
{
    m_agentEnding = false;
    if (on || !m_labelByTheAgent)
        return;
    if (m_scan.isRunning() && m_scan.job() == DiskJob::AgentPass)
        m_agentEnding = true;
    else
        showStatusLabel({}, false);
}

void ScanNarrator::showStatusLabel(const QString &text, bool byTheAgent)
{
    m_labelByTheAgent = byTheAgent;
    Q_EMIT statusLabelChanged(text);
}

void ScanNarrator::onStarted(DiskJob job)
{
    if (!isManualScan(job))
        return;
    Q_EMIT statusLine(scanningLine(), Caret::Stays);
    Q_EMIT cue(beginningCue(), Gate::SoundMode);
}

void ScanNarrator::onLocationStarted(DiskJob job)
{
    // The manual scan said all it says at its start.
    if (isManualScan(job))
        return;
    // The countdown's scan announces itself whatever the sound mode, and
    // brings the box's end into view; the agent's pass is quiet and leaves
    // the reader's place.
    const bool countdown = job == DiskJob::FileScheduleScan;
    if (countdown)
        Q_EMIT cue(beginningCue(), Gate::Always);
    showStatusLabel(scanningLabel(), job == DiskJob::AgentPass);
    Q_EMIT statusLine(scanningLine(), countdown ? Caret::ToEnd : Caret::Stays);
}

void ScanNarrator::onFinished(const ScanResult &result)
{
    if (isManualScan(result.job))
        tellManualResults(result);
    else
        tellSingleLocationResults(result);
    tellUnreadableFolders(result);
}

void ScanNarrator::tellUnreadableFolders(const ScanResult &result)
{
    if (result.job == DiskJob::AgentPass) {
        if (result.refused || result.unreadableFolders == m_agentUnreadableFolders)
            return;
        m_agentUnreadableFolders = result.unreadableFolders;
    }
    if (result.unreadableFolders == 0)
        return;
    Q_EMIT statusLine(unreadableFoldersLine(result.unreadableFolders,
                                            QFile::decodeName(result.firstUnreadableFolder)),
                      Caret::Stays);
}

void ScanNarrator::tellManualResults(const ScanResult &result)
{
    if (result.reportedCount > 0)
        Q_EMIT cue(attentionCue(), Gate::SoundMode);
    const QString count = detectedCountLine(result.detectedCount);
    Q_EMIT countLabelChanged(count);
    Q_EMIT statusLine(ignoredLine(result.ignoredCount), Caret::Stays);
    Q_EMIT statusLine(completeLine(), Caret::Stays);
    Q_EMIT statusLine(count, Caret::Stays);
    tellContentCounts(result.content);
}

void ScanNarrator::tellContentCounts(const ContentTally::Counts &counts)
{
    if (counts.budgetReached)
        Q_EMIT statusLine(budgetReachedLine(), Caret::Stays);
    if (counts.passedOver > 0)
        Q_EMIT statusLine(passedOverLine(counts.passedOver), Caret::Stays);
    if (counts.notChecked > 0)
        Q_EMIT statusLine(
            notCheckedLine(counts.notChecked, QFile::decodeName(counts.notCheckedExample)),
            Caret::Stays);
    for (const QString &line : counts.notLookedInsideLines)
        Q_EMIT statusLine(line, Caret::Stays);
    if (counts.notLookedInside > counts.notLookedInsideLines.size())
        Q_EMIT statusLine(
            moreNotLookedInsideLine(counts.notLookedInside - counts.notLookedInsideLines.size()),
            Caret::Stays);
}

void ScanNarrator::tellSingleLocationResults(const ScanResult &result)
{
    // A refused scan searched nothing and counts nothing.
    if (!result.refused) {
        const QString count = detectedCountLine(result.detectedCount);
        Q_EMIT countLabelChanged(count);
        Q_EMIT statusLine(completeLine(), Caret::Stays);
        Q_EMIT statusLine(count, Caret::Stays);
        Q_EMIT statusLine(ignoredLine(result.ignoredCount), Caret::Stays);
        tellContentCounts(result.content);
    }
    if (result.job == DiskJob::FileScheduleScan && result.alert)
        Q_EMIT cue(attentionCue(), Gate::Always);
    if (result.job == DiskJob::AgentPass && result.reportedCount > 0)
        Q_EMIT cue(attentionCue(), Gate::SoundMode);
    if (result.job == DiskJob::AgentPass && std::exchange(m_agentEnding, false))
        showStatusLabel({}, false);
}

} // namespace brindle
