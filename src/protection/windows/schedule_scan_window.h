#pragma once

#include "core/windows/secondary_window.h"

namespace brindle {

class ScanSchedule;

// Where the user picks how often a full scan runs by itself.
class ScheduleScanWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // `defaultScanLocation` is the one location the countdown scan of
    // "ScanTime.txt" searches, shown for reference.
    ScheduleScanWindow(ScanSchedule &schedule, const QString &defaultScanLocation, QWidget *parent);
    void refresh();

Q_SIGNALS:
    void scheduleChanged();

private:
    ScanSchedule &m_schedule;
    QLabel *m_countdown = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
