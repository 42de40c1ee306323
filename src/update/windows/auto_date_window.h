#pragma once

#include "core/windows/secondary_window.h"

namespace brindle {

class AutoUpdateSchedule;
class SettingsStore;

// "Configure Automatic Updates": how often new definitions are fetched.
class AutoDateWindow : public SecondaryWindow {
    Q_OBJECT
public:
    AutoDateWindow(AutoUpdateSchedule &schedule, SettingsStore &settings, QWidget *parent);

    // "Configure Automatic Updates" of the updater: status and interval from
    // their files, then the window comes to the front.
    void openFromUpdater();
    // Shows the schedule's countdown and status text.
    void refresh();

Q_SIGNALS:
    // The countdown was started, stopped or reset: the timer must follow.
    void scheduleChanged();

protected:
    bool event(QEvent *event) override;

private:
    void chooseInterval(const QString &interval);
    void deactivate();
    void exitAutoUpdate();

    AutoUpdateSchedule &m_schedule;
    SettingsStore &m_settings;
    QLabel *m_countdown = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
