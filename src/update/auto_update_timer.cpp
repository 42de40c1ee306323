/*
 * Turns the schedule into real seconds: the timer calls tick(), which counts down, announces the
 * new figure and, when an update is due, emits updateDue before rearming the schedule.
 */
#include "update/auto_update_timer.h"

#include "update/auto_update_schedule.h"

namespace brindle {

AutoUpdateTimer::AutoUpdateTimer(AutoUpdateSchedule &schedule, QObject *parent)
    : QObject(parent), m_schedule(schedule)
{
    m_timer.setObjectName(QStringLiteral("TimerAutoDate"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AutoUpdateTimer::tick);
    sync();
}

void AutoUpdateTimer::sync()
{
    if (!m_schedule.timerRunning())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void AutoUpdateTimer::tick()
{
    const AutoUpdateSchedule::Tick outcome = m_schedule.tick();
    Q_EMIT countdownChanged(m_schedule.countdown());
    if (outcome != AutoUpdateSchedule::Tick::UpdateDue)
        return;
    sync(); // stopped while the update starts
    Q_EMIT updateDue();
    // Directly connected slots of updateDue have returned by now, so the new interval counts from
    // that moment.
    m_schedule.rearm();
    sync();
    Q_EMIT countdownChanged(m_schedule.countdown());
}

} // namespace brindle
