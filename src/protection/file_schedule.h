#pragma once

#include "core/setting_values.h"
#include "protection/countdown.h"

#include <QString>
#include <QStringList>

namespace brindle {

class SettingsStore;

// The countdown scan of the default location, set only by the installation's
// "ScanTime.txt" (seconds, or "OFF") and "ScanStatus.txt" ("Week", "Day",
// "2Day", "TurnOFF"); counted down by the main window's Timer4.
class FileSchedule {
public:
    enum class Tick { Counting, ScanDue };

    void load(const SettingsStore &settings);

    // One tick of Timer4. ScanDue means the countdown reached zero and the
    // timer stopped: the caller runs the scan, then calls finishDueScan().
    Tick tick();
    void finishDueScan();

    // "Selected" / "Not Selected" for "Every Week:", "Every Day:",
    // "Every Two Days:" and "Turn off Scheduled Scanning:".
    QStringList periodMarks() const;

    QString countdown() const { return m_countdown.text(); }
    const PeriodWord &period() const { return m_period; }
    bool timerRunning() const { return m_countdown.running(); }

private:
    void applyTurnOff();

    Countdown m_countdown;
    PeriodWord m_period;
};

} // namespace brindle
