#include "protection/file_schedule.h"

#include "core/settings_store.h"
#include "protection/countdown_text.h"

namespace brindle {

QString FileSchedule::periodSeconds(const QString &period)
{
    return periodSecondsFrom({{u"Week", u"604800"}, {u"Day", u"86400"}, {u"2Day", u"172800"}},
                             period);
}

void FileSchedule::load(const SettingsStore &settings)
{
    QString countdown;
    settings.readValueInto(QStringLiteral("ScanTime.txt"), countdown);
    settings.readValueInto(QStringLiteral("ScanStatus.txt"), m_period);
    m_countdown.setText(countdown);
    // Timer4 starts with the program unless the countdown is switched off.
    m_countdown.setRunning(countdown != u"OFF");
}

FileSchedule::Tick FileSchedule::tick()
{
    if (m_countdown.tick())
        return Tick::ScanDue;
    applyTurnOff();
    return Tick::Counting;
}

void FileSchedule::finishDueScan()
{
    m_countdown.restart(periodSeconds(m_period));
    applyTurnOff();
}

void FileSchedule::applyTurnOff()
{
    if (m_period == u"TurnOFF")
        m_countdown.setRunning(false);
}

QStringList FileSchedule::periodMarks() const
{
    const QString on = QStringLiteral("Selected");
    const QString off = QStringLiteral("Not Selected");
    if (m_period == u"TurnOFF")
        return {off, off, off, on};
    if (m_period == u"Week")
        return {on, off, off, off};
    if (m_period == u"Day")
        return {off, on, off, off};
    if (m_period == u"2Day")
        return {off, off, on, off};
    return {off, off, off, off};
}

} // namespace brindle
