#pragma once

#include "core/setting_values.h"
#include "core/windows/secondary_window.h"

namespace brindle {

class ScanSchedule;

// Where the user picks how often a full scan runs by itself. It shows the
// schedule and forwards the buttons; closing it destroys it, and the schedule
// is read back from its files when the window is next made.
class ScheduleWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // `defaultScanLocation` is the one location the countdown scan of
    // "ScanTime.txt" searches, shown for reference.
    ScheduleWindow(const ScanSchedule &schedule, const QString &defaultScanLocation,
                   QWidget *parent);
    void refresh();

Q_SIGNALS:
    // A period button: a week, two days, a day or an hour.
    void periodChosen(brindle::Period period);
    void deactivateRequested();

private:
    const ScanSchedule &m_schedule;
    QLabel *m_countdown = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
