#pragma once

#include "core/setting_values.h"
#include "protection/countdown.h"

#include <QString>

namespace brindle {

class SettingsStore;

// Automatic definition updates every hour, day, two days or week: one
// countdown of seconds, counted down by the main window once a second.
class AutoUpdateSchedule {
public:
    enum class Tick { Counting, Stopped, UpdateDue };

    static QString timerOffText(); // "Timer is Currently OFF"

    // Start-up: countdown, interval and status from their files; the
    // countdown runs exactly when the status is "ON".
    void load(const SettingsStore &settings);
    // The window's closing steps: status, then countdown.
    void save(SettingsStore &settings) const;
    // Program exit adds the countdown as one more line before the window's own write.
    void appendCountdown(SettingsStore &settings) const;

    // "Configure Automatic Updates": status and interval from their files
    // (the countdown goes on as it is), then activate().
    void openFromUpdater(const SettingsStore &settings);
    // The window becomes the active window: an interval switches the
    // schedule on, a countdown switched off switches it off again.
    void activate();
    // One of the four interval buttons: an hour, a day, two days or a week;
    // its word ("hour", "day", "2day", "Week") is stored in "Autodatetype.txt".
    void chooseInterval(Period interval, SettingsStore &settings);
    // "Deactivate Auto Updates"; "OFF" is stored in "Autodatestatus.txt".
    void deactivate(SettingsStore &settings);
    // "Exit Auto Update": the window hides and the countdown runs unless switched off.
    void exitWindow();

    // One timer tick. At "0" the timer stops; UpdateDue asks the caller to
    // start the update and then call rearm().
    Tick tick();
    void rearm();

    QString countdown() const { return m_countdown.text(); }
    const PeriodWord &interval() const { return m_interval; }
    const OnOff &status() const { return m_status; }
    bool timerRunning() const { return m_countdown.running(); }
    QString statusText() const { return m_statusText; }

private:
    static QString statusTextFor(const OnOff &status);
    bool switchedOff() const;

    Countdown m_countdown;
    PeriodWord m_interval;
    OnOff m_status;
    QString m_statusText = statusTextFor({});
};

} // namespace brindle
