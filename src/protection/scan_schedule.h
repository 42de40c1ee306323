#pragma once

#include "core/setting_values.h"
#include "protection/countdown.h"

#include <QString>

namespace brindle {

class SettingsStore;

// The user's schedule of full scans ("every hour / day / two days / week"),
// shown by the ScheduleScan window and counted down once a second by the
// main window's TimerScheduleScan.
class ScanSchedule {
public:
    enum class Tick { Counting, Stopped, ScanDue };

    // Reads the three schedule files and settles status, countdown, status
    // text and timer the way the window does when it is created.
    void initialise(const SettingsStore &settings);
    // Writes status, countdown and period, in that order, as the window does when it closes.
    void save(SettingsStore &settings) const;

    // The period buttons (hour, day, two days, week) and "Deactivate Auto Scan".
    void choosePeriod(Period period);
    void deactivate();

    // One timer tick. At "0" the timer stops; ScanDue asks the caller to run
    // the scan and then call rearm().
    Tick tick();
    void rearm();

    // The Main page's line for this schedule as start-up chooses it.
    QString startupLabelText() const;
    // The line after a button of the window was pressed.
    QString labelText() const;

    QString countdown() const { return m_countdown.text(); }
    const PeriodWord &period() const { return m_period; }
    const OnOff &status() const { return m_status; }
    QString statusText() const { return m_statusText; }
    bool timerRunning() const { return m_countdown.running(); }

private:
    // The period the stored word names, if it is one of this schedule's.
    std::optional<Period> knownPeriod() const;

    Countdown m_countdown;
    PeriodWord m_period;
    OnOff m_status;
    QString m_statusText;
    bool m_switchedOffInWindow = false;
};

} // namespace brindle
