#include "update/auto_update_schedule.h"

#include "core/settings_store.h"
#include "protection/countdown_text.h"

#include <QHash>

namespace brindle {

namespace {
const QString kStatusFile = QStringLiteral("Autodatestatus.txt");
const QString kTimeFile = QStringLiteral("Autodatetime.txt");
const QString kTypeFile = QStringLiteral("Autodatetype.txt");
} // namespace

QString AutoUpdateSchedule::intervalSeconds(const QString &interval)
{
    return periodSecondsFrom(
        {{u"hour", u"3600"}, {u"day", u"86400"}, {u"2day", u"172800"}, {u"Week", u"604800"}},
        interval);
}

void AutoUpdateSchedule::load(const SettingsStore &settings)
{
    QString countdown;
    settings.readValueInto(kTimeFile, countdown);
    m_countdown.setText(countdown);
    settings.readValueInto(kTypeFile, m_interval);
    settings.readValueInto(kStatusFile, m_status);
    m_statusText = statusTextFor(m_status);
    m_countdown.setRunning(m_status == u"ON");
}

QString AutoUpdateSchedule::timerOffText()
{
    return QStringLiteral("Timer is Currently OFF");
}

bool AutoUpdateSchedule::switchedOff() const
{
    return m_status == u"OFF" || m_countdown.text() == timerOffText();
}

void AutoUpdateSchedule::openFromUpdater(const SettingsStore &settings)
{
    settings.readValueInto(kStatusFile, m_status);
    settings.readValueInto(kTypeFile, m_interval);
    m_statusText = statusTextFor(m_status);
    m_countdown.setRunning(m_status == u"ON");
    activate();
}

void AutoUpdateSchedule::activate()
{
    if (!intervalSeconds(m_interval).isEmpty()) {
        m_status = QStringLiteral("ON");
        m_countdown.setRunning(true);
    }
    if (m_countdown.text() == timerOffText())
        m_status = QStringLiteral("OFF");
    if (m_status == u"OFF")
        m_countdown.setRunning(false);
}

void AutoUpdateSchedule::chooseInterval(const QString &interval, SettingsStore &settings)
{
    const QString seconds = intervalSeconds(interval);
    if (seconds.isEmpty())
        return;
    static const QHash<QString, QString> names = {
        {QStringLiteral("hour"), QStringLiteral("Every Hour")},
        {QStringLiteral("day"), QStringLiteral("Every Day")},
        {QStringLiteral("2day"), QStringLiteral("Every Two Days")},
        {QStringLiteral("Week"), QStringLiteral("Every Week")}};
    m_countdown.setText(seconds);
    m_interval = interval;
    m_status = QStringLiteral("ON");
    m_statusText = QStringLiteral("Scheduled Updates Has Been Set To ") + names.value(interval) +
                   QStringLiteral(". You Can Turn Auto Update Off Or Select Another Time To Scan "
                                  "Below.");
    m_countdown.setRunning(true);
    settings.writeValue(kTypeFile, interval);
}

void AutoUpdateSchedule::deactivate(SettingsStore &settings)
{
    settings.writeValue(kStatusFile, QStringLiteral("OFF"));
    // Unlike the text shown for a stored "OFF", this one has no closing full stop.
    m_statusText = QStringLiteral(
        "Automatic Updates Is Currently Disabled. You Can Activate It By Clicking When You Want "
        "The Program To Be Updated. Chose Between Every Week, Every Hour, Every Two Days, and "
        "Every Day");
    m_countdown.setRunning(false);
    m_countdown.setText(timerOffText());
    m_status = QStringLiteral("OFF");
    m_interval.clear();
}

void AutoUpdateSchedule::exitWindow()
{
    m_countdown.setRunning(!switchedOff());
}

void AutoUpdateSchedule::save(SettingsStore &settings) const
{
    settings.writeValue(kStatusFile, m_status);
    settings.writeValue(kTimeFile, m_countdown.text());
}

void AutoUpdateSchedule::appendCountdown(SettingsStore &settings) const
{
    settings.appendValue(kTimeFile, m_countdown.text());
}

AutoUpdateSchedule::Tick AutoUpdateSchedule::tick()
{
    return m_countdown.tick() ? Tick::UpdateDue : Tick::Counting;
}

void AutoUpdateSchedule::rearm()
{
    m_countdown.restart(intervalSeconds(m_interval));
}

QString AutoUpdateSchedule::statusTextFor(const QString &status)
{
    if (status == u"ON")
        return QStringLiteral("Automatic Updates Is Currently Enabled. You Can Deactivate It By "
                              "Clicking The Deactivation Below.");
    if (status == u"OFF")
        return QStringLiteral(
            "Automatic Updates Is Currently Disabled. You Can Activate It By Clicking When You "
            "Want The Program To Be Updated. Chose Between Every Week, Every Hour, Every Two "
            "Days, and Every Day.");
    return QStringLiteral("Automatic Updates Is Currently Disabled. You Can Activate It By "
                          "Clicking The Activation Button Below.");
}

} // namespace brindle
