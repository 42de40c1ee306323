/*
 * Carries a stored countdown down to a due scan and then on to the next one. load() takes the
 * countdown and the period from the settings, tick() lowers the countdown, and finishDueScan()
 * starts it afresh from the period's length. Between ScanDue and finishDueScan() the timer stands
 * still, so a long scan does not eat into the next period.
 */
#include "protection/file_schedule.h"

#include "core/settings_store.h"

namespace brindle {

namespace {

constexpr PeriodWords kLocationScheduleWords = PeriodWords::LocationSchedule;

} // namespace

void FileSchedule::load(const SettingsStore &settings)
{
    QString countdown;
    settings.read(settings_schema::locationCountdown, countdown);
    settings.read(settings_schema::locationPeriod, m_period);
    m_countdown.setText(countdown);
    // Timer4 starts with the program unless the countdown is switched off.
    m_countdown.setRunning(!OnOff::fromText(countdown).isOff());
}

FileSchedule::Tick FileSchedule::tick()
{
    if (m_countdown.tick())
        return Tick::ScanDue;
    // A turned-off period stops the timer after the number has fallen: "500" becomes "499" and
    // stays there.
    applyTurnOff();
    return Tick::Counting;
}

void FileSchedule::finishDueScan()
{
    // Only a period with a length counts again; TurnOFF and other words stop.
    m_countdown.restart(m_period.seconds(kLocationScheduleWords));
    applyTurnOff();
}

void FileSchedule::applyTurnOff()
{
    if (m_period.period(kLocationScheduleWords) == Period::TurnOff)
        m_countdown.setRunning(false);
}

QStringList FileSchedule::periodMarks() const
{
    const QString on = QStringLiteral("Selected");
    const QString off = QStringLiteral("Not Selected");
    // A word that names no period gives nullopt, which equals none of the periods below, so all
    // four marks read "Not Selected".
    const std::optional<Period> period = m_period.period(kLocationScheduleWords);
    if (period == Period::TurnOff)
        return {off, off, off, on};
    if (period == Period::Week)
        return {on, off, off, off};
    if (period == Period::Day)
        return {off, on, off, off};
    if (period == Period::TwoDays)
        return {off, off, on, off};
    return {off, off, off, off};
}

} // namespace brindle
