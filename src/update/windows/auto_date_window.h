#pragma once

#include "core/windows/secondary_window.h"

namespace brindle {

class AutoUpdateSchedule;

// "Configure Automatic Updates": how often new definitions are fetched.
class AutoDateWindow : public SecondaryWindow {
    Q_OBJECT
public:
    AutoDateWindow(AutoUpdateSchedule &schedule, QWidget *parent);
    void refresh();

private:
    AutoUpdateSchedule &m_schedule;
    QLabel *m_countdown = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
