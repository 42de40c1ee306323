#pragma once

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

    static QString periodSeconds(const QString &period); // empty for an unknown period
    static bool isPeriod(const QString &period);

    // Reads the three schedule files and settles status, countdown, status
    // text and timer the way the window does when it is created.
    void initialise(const SettingsStore &settings);
    // Writes status, countdown and period, in that order, as the window does when it closes.
    void save(SettingsStore &settings) const;

    // The period buttons ("Week", "2day", "day", "hour") and "Deactivate Auto Scan".
    void choosePeriod(const QString &period);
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
    QString period() const { return m_period; }
    void setPeriod(const QString &period) { m_period = period; }
    QString status() const { return m_status; }
    QString statusText() const { return m_statusText; }
    bool timerRunning() const { return m_countdown.running(); }

private:
    Countdown m_countdown;
    QString m_period;
    QString m_status;
    QString m_statusText;
    bool m_switchedOffInWindow = false;
};

} // namespace brindle
