#pragma once

#include <QObject>
#include <QTimer>

namespace brindle {

class AutoUpdateSchedule;

// The one automatic-update countdown of the program ("TimerAutoDate"): lowers
// the schedule's countdown once a second while the schedule says it runs. At
// zero it asks for the update (updateDue: open the updater and start it) and
// then starts over at the full interval.
class AutoUpdateTimer : public QObject {
    Q_OBJECT
public:
    explicit AutoUpdateTimer(AutoUpdateSchedule &schedule, QObject *parent = nullptr);

    // Starts or stops the timer as the schedule says; a running timer keeps its phase.
    void sync();
    // One second; the timer calls it, and tests call it directly.
    void tick();

    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void countdownChanged(const QString &countdown);
    void updateDue();

private:
    AutoUpdateSchedule &m_schedule;
    QTimer m_timer;
};

} // namespace brindle
