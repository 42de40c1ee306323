/*
 * Keeps four things in step: the period word, the ON/OFF status, the countdown with its timer, and
 * the texts shown for them. initialise() settles them from stored values that may contradict each
 * other, while choosePeriod() and deactivate() set them all at once. From then on tick() counts
 * down, and after a due scan rearm() starts the same period again. Changes stay in memory until
 * save() is called.
 */
#include "protection/scan_schedule.h"

#include "core/settings_store.h"

namespace brindle {

namespace {

constexpr PeriodWords kScheduleWords = PeriodWords::Schedule;

// The countdown text doubles as a state: deactivate() sets the second of these and initialise()
// compares with it, so the exact spelling matters in files already stored.
const QString kTimerOff = QStringLiteral("Timer is OFF");
const QString kTimerCurrentlyOff = QStringLiteral("Timer Is Currently OFF");

QString labelForPeriod(Period period)
{
    switch (period) {
    case Period::Week:
        return QStringLiteral(
            "Auto Scan Every Week: Click here to change scan auto scan settings.");
    case Period::Hour:
        return QStringLiteral(
            "Auto Scan Every Hour: Click here to change scan auto scan settings.");
    case Period::Day:
        return QStringLiteral("Auto Scan Every Day: Click here to change scan auto scan settings.");
    case Period::TwoDays:
        return QStringLiteral(
            "Auto Scan Every Two Days: Click here to change scan auto scan settings.");
    case Period::TurnOff:
        break;
    }
    return {};
}

QString setToText(Period period)
{
    // Hour is the fallback of this chain. choosePeriod() has by then turned away periods without a
    // length, so TurnOff does not end up as "Every Hour".
    const QString words = period == Period::Week      ? QStringLiteral("Every Week")
                          : period == Period::TwoDays ? QStringLiteral("Every Two Days")
                          : period == Period::Day     ? QStringLiteral("Every Day")
                                                      : QStringLiteral("Every Hour");
    return QStringLiteral("Scheduled Scanning Has Been Set To ") + words +
           QStringLiteral(". You Can Turn Auto Scan Off Or Select Another Time To Scan Below.");
}

} // namespace

std::optional<Period> ScanSchedule::knownPeriod() const
{
    const std::optional<Period> period = m_period.period(kScheduleWords);
    // TurnOff is a word the files may hold but no period to scan by. Folding it into nullopt lets
    // callers ask one question: is there something to count?
    return period == Period::TurnOff ? std::nullopt : period;
}

void ScanSchedule::initialise(const SettingsStore &settings)
{
    QString countdown;
    settings.read(settings_schema::scheduleCountdown, countdown);
    m_countdown.setText(countdown);
    settings.read(settings_schema::schedulePeriod, m_period);
    settings.read(settings_schema::scheduleStatus, m_status);
    m_switchedOffInWindow = false;

    // A stored period outweighs the stored status. "Day" with status "OFF" and countdown "500"
    // becomes ON, and the timer goes on from 500, not from a full day. The checks below rely on
    // this having run first.
    if (knownPeriod())
        m_status = OnOff::on();
    // Reached with an empty status when no period is known. The status stays empty, and
    // startupLabelText() reads that as off.
    if (m_status.isEmpty()) {
        m_statusText =
            QStringLiteral("Acheduled Scanning Is Currently Disabled. You Can Activate It "
                           "By Clicking The Activation Button Below.");
        m_countdown.setRunning(false);
        m_countdown.setText(kTimerOff);
    }
    const QString disabledText = QStringLiteral(
        "Scheduled Scanning Is Currently Disabled. You Can Activate It By Clicking When You Want "
        "The Program To Scan. Chose Between Every Week, Every Hour, Every Two Days, and Every Day");
    if (m_status.isOff()) {
        m_countdown.setText(kTimerOff);
        m_countdown.setRunning(false);
        m_statusText = disabledText;
    }
    if (m_status.isOn() && knownPeriod()) {
        m_statusText = QStringLiteral("Scheduled Scanning Is Currently Enabled. You Can Deactivate "
                                      "It By Clicking The Deactivation Below.");
        m_countdown.setRunning(true);
    }
    // "-1" is what one tick makes of a text that is no number, such as "Timer is OFF".
    if (m_countdown.text() == u"-1")
        m_statusText = disabledText;
    // An OFF or empty status has already replaced this text with "Timer is OFF". It is still found
    // here when the status came out as ON, and then the text wins: timer stopped, status off.
    if (m_countdown.text() == kTimerCurrentlyOff) {
        m_countdown.setRunning(false);
        m_status = OnOff::off();
    }
}

void ScanSchedule::save(SettingsStore &settings) const
{
    settings.write(settings_schema::scheduleStatus, m_status);
    // The remaining seconds are stored as they stand, so the next start carries on from them.
    settings.write(settings_schema::scheduleCountdown, m_countdown.text());
    settings.write(settings_schema::schedulePeriod, m_period);
}

void ScanSchedule::choosePeriod(Period period)
{
    const PeriodWord word = PeriodWord::of(period, kScheduleWords);
    // Checked before anything is changed: a period without a length leaves the running schedule as
    // it was.
    if (word.seconds(kScheduleWords).isEmpty())
        return;
    m_period = word;
    m_countdown.setText(word.seconds(kScheduleWords));
    m_status = OnOff::on();
    m_countdown.setRunning(true);
    m_switchedOffInWindow = false;
    m_statusText = setToText(period);
}

void ScanSchedule::deactivate()
{
    // The period has to go as well as the status, since initialise() would take a stored period as
    // a reason to switch the schedule on again.
    m_period = {};
    m_countdown.setText(kTimerCurrentlyOff);
    m_status = OnOff::off();
    m_countdown.setRunning(false);
    // Makes labelText() give its shorter line until a period is chosen or initialise() runs.
    m_switchedOffInWindow = true;
    m_statusText = QStringLiteral(
        "Automatic Scanning Is Currently Disabled. You Can Activate It By Clicking When You Want "
        "The Program To Be Updated. Chose Between Every Week, Every Hour, Every Two Days, and "
        "Every Day");
}

ScanSchedule::Tick ScanSchedule::tick()
{
    if (!m_countdown.tick())
        return Tick::Counting;
    // The countdown can reach zero with no period to scan by; Stopped then tells the caller that
    // no scan is due.
    return knownPeriod() ? Tick::ScanDue : Tick::Stopped;
}

void ScanSchedule::rearm()
{
    // The period is looked at again because the schedule may have been deactivated since the tick
    // that asked for the scan.
    if (!knownPeriod())
        return;
    m_countdown.restart(m_period.seconds(kScheduleWords));
}

QString ScanSchedule::startupLabelText() const
{
    const std::optional<Period> period = knownPeriod();
    // A status of "ON" without a period runs nothing either, so it reads as off too.
    if (m_status.isOff() || m_status.isEmpty() || !period)
        return QStringLiteral(
            "Auto Scan Is Currently OFF: Click here to change scan auto scan settings.");
    return labelForPeriod(*period);
}

QString ScanSchedule::labelText() const
{
    if (m_switchedOffInWindow)
        return QStringLiteral("Auto Scan OFF: Click here to change scan auto scan settings.");
    return startupLabelText();
}

} // namespace brindle
