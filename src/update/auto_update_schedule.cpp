#include "update/auto_update_schedule.h"

#include "core/settings_store.h"

namespace brindle {

namespace {

// The updates spell their intervals as the scan schedule does.
constexpr PeriodWords kWords = PeriodWords::Schedule;

QString intervalName(Period interval)
{
    switch (interval) {
    case Period::Hour:
        return QStringLiteral("Every Hour");
    case Period::Day:
        return QStringLiteral("Every Day");
    case Period::TwoDays:
        return QStringLiteral("Every Two Days");
    case Period::Week:
        return QStringLiteral("Every Week");
    case Period::TurnOff:
        break;
    }
    return {};
}

} // namespace

void AutoUpdateSchedule::load(const SettingsStore &settings)
{
    QString countdown;
    settings.read(settings_schema::updateCountdown, countdown);
    m_countdown.setText(countdown);
    settings.read(settings_schema::updateInterval, m_interval);
    settings.read(settings_schema::updateStatus, m_status);
    m_statusText = statusTextFor(m_status);
    m_countdown.setRunning(m_status.isOn());
}

QString AutoUpdateSchedule::timerOffText()
{
    return QStringLiteral("Timer is Currently OFF");
}

bool AutoUpdateSchedule::switchedOff() const
{
    return m_status.isOff() || m_countdown.text() == timerOffText();
}

void AutoUpdateSchedule::openFromUpdater(const SettingsStore &settings)
{
    settings.read(settings_schema::updateStatus, m_status);
    settings.read(settings_schema::updateInterval, m_interval);
    m_statusText = statusTextFor(m_status);
    m_countdown.setRunning(m_status.isOn());
    activate();
}

void AutoUpdateSchedule::activate()
{
    if (!m_interval.seconds(kWords).isEmpty()) {
        m_status = OnOff::on();
        m_countdown.setRunning(true);
    }
    if (m_countdown.text() == timerOffText())
        m_status = OnOff::off();
    if (m_status.isOff())
        m_countdown.setRunning(false);
}

void AutoUpdateSchedule::chooseInterval(Period interval, SettingsStore &settings)
{
    const PeriodWord word = PeriodWord::of(interval, kWords);
    const QString seconds = word.seconds(kWords);
    if (seconds.isEmpty())
        return;
    m_countdown.setText(seconds);
    m_interval = word;
    m_status = OnOff::on();
    m_statusText = QStringLiteral("Scheduled Updates Has Been Set To ") + intervalName(interval) +
                   QStringLiteral(". You Can Turn Auto Update Off Or Select Another Time To Scan "
                                  "Below.");
    m_countdown.setRunning(true);
    settings.write(settings_schema::updateInterval, word);
}

void AutoUpdateSchedule::deactivate(SettingsStore &settings)
{
    settings.write(settings_schema::updateStatus, OnOff::off());
    // Unlike the text shown for a stored "OFF", this one has no closing full stop.
    m_statusText = QStringLiteral(
        "Automatic Updates Is Currently Disabled. You Can Activate It By Clicking When You Want "
        "The Program To Be Updated. Chose Between Every Week, Every Hour, Every Two Days, and "
        "Every Day");
    m_countdown.setRunning(false);
    m_countdown.setText(timerOffText());
    m_status = OnOff::off();
    m_interval = {};
}

void AutoUpdateSchedule::exitWindow()
{
    m_countdown.setRunning(!switchedOff());
}

void AutoUpdateSchedule::save(SettingsStore &settings) const
{
    settings.write(settings_schema::updateStatus, m_status);
    settings.write(settings_schema::updateCountdown, m_countdown.text());
}

void AutoUpdateSchedule::appendCountdown(SettingsStore &settings) const
{
    settings.append(settings_schema::updateCountdown, m_countdown.text());
}

AutoUpdateSchedule::Tick AutoUpdateSchedule::tick()
{
    return m_countdown.tick() ? Tick::UpdateDue : Tick::Counting;
}

void AutoUpdateSchedule::rearm()
{
    m_countdown.restart(m_interval.seconds(kWords));
}

QString AutoUpdateSchedule::statusTextFor(const OnOff &status)
{
    if (status.isOn())
        return QStringLiteral("Automatic Updates Is Currently Enabled. You Can Deactivate It By "
                              "Clicking The Deactivation Below.");
    if (status.isOff())
        return QStringLiteral(
            "Automatic Updates Is Currently Disabled. You Can Activate It By Clicking When You "
            "Want The Program To Be Updated. Chose Between Every Week, Every Hour, Every Two "
            "Days, and Every Day.");
    return QStringLiteral("Automatic Updates Is Currently Disabled. You Can Activate It By "
                          "Clicking The Activation Button Below.");
}

} // namespace brindle
