#pragma once

#include "core/setting_values.h"
#include "core/windows/secondary_window.h"

namespace brindle {

class AutoUpdateSchedule;

// "Configure Automatic Updates": how often new definitions are fetched. It
// shows the schedule and forwards the buttons.
class AutomaticUpdatesWindow : public SecondaryWindow {
    Q_OBJECT
public:
    AutomaticUpdatesWindow(const AutoUpdateSchedule &schedule, QWidget *parent);

    // Brings the window to the front, as the updater's "Configure Automatic
    // Updates" does once the schedule has read its files.
    void bringToFront();
    // Shows the schedule's countdown and status text.
    void refresh();

Q_SIGNALS:
    // One of the interval buttons: an hour, a day, two days or a week.
    void intervalChosen(brindle::Period interval);
    void deactivateRequested();
    // "Exit Auto Update": the window hides and stays loaded.
    void exitRequested();
    // The window became the active window.
    void activated();

protected:
    bool event(QEvent *event) override;

private:
    const AutoUpdateSchedule &m_schedule;
    QLabel *m_countdown = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
