#include "protection/scan_schedule.h"

#include "core/settings_store.h"
#include "protection/countdown_text.h"

namespace brindle {

namespace {

const QString kTypeFile = QStringLiteral("AutoScanType.txt");
const QString kStatusFile = QStringLiteral("AutoScanStatus.txt");
const QString kTimeFile = QStringLiteral("AutoScanTime.txt");

const QString kTimerOff = QStringLiteral("Timer is OFF");
const QString kTimerCurrentlyOff = QStringLiteral("Timer Is Currently OFF");

QString labelForPeriod(const QString &period)
{
    if (period == u"Week")
        return QStringLiteral(
            "Auto Scan Every Week: Click here to change scan auto scan settings.");
    if (period == u"hour")
        return QStringLiteral(
            "Auto Scan Every Hour: Click here to change scan auto scan settings.");
    if (period == u"day")
        return QStringLiteral("Auto Scan Every Day: Click here to change scan auto scan settings.");
    if (period == u"2day")
        return QStringLiteral(
            "Auto Scan Every Two Days: Click here to change scan auto scan settings.");
    return {};
}

QString setToText(const QString &words)
{
    return QStringLiteral("Scheduled Scanning Has Been Set To ") + words +
           QStringLiteral(". You Can Turn Auto Scan Off Or Select Another Time To Scan Below.");
}

} // namespace

QString ScanSchedule::periodSeconds(const QString &period)
{
    return periodSecondsFrom(
        {{u"Week", u"604800"}, {u"2day", u"172800"}, {u"day", u"86400"}, {u"hour", u"3600"}},
        period);
}

bool ScanSchedule::isPeriod(const QString &period)
{
    return !periodSeconds(period).isEmpty();
}

void ScanSchedule::initialise(const SettingsStore &settings)
{
    QString countdown;
    settings.readValueInto(kTimeFile, countdown);
    m_countdown.setText(countdown);
    settings.readValueInto(kTypeFile, m_period);
    settings.readValueInto(kStatusFile, m_status);
    m_switchedOffInWindow = false;

    if (isPeriod(m_period))
        m_status = QStringLiteral("ON");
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
    if (m_status == u"OFF") {
        m_countdown.setText(kTimerOff);
        m_countdown.setRunning(false);
        m_statusText = disabledText;
    }
    if (m_status == u"ON" && isPeriod(m_period)) {
        m_statusText = QStringLiteral("Scheduled Scanning Is Currently Enabled. You Can Deactivate "
                                      "It By Clicking The Deactivation Below.");
        m_countdown.setRunning(true);
    }
    if (m_countdown.text() == u"-1")
        m_statusText = disabledText;
    if (m_countdown.text() == kTimerCurrentlyOff) {
        m_countdown.setRunning(false);
        m_status = QStringLiteral("OFF");
    }
}

void ScanSchedule::save(SettingsStore &settings) const
{
    settings.writeValue(kStatusFile, m_status);
    settings.writeValue(kTimeFile, m_countdown.text());
    settings.writeValue(kTypeFile, m_period);
}

void ScanSchedule::choosePeriod(const QString &period)
{
    if (!isPeriod(period))
        return;
    m_period = period;
    m_countdown.setText(periodSeconds(period));
    m_status = QStringLiteral("ON");
    m_countdown.setRunning(true);
    m_switchedOffInWindow = false;
    if (period == u"Week")
        m_statusText = setToText(QStringLiteral("Every Week"));
    else if (period == u"2day")
        m_statusText = setToText(QStringLiteral("Every Two Days"));
    else if (period == u"day")
        m_statusText = setToText(QStringLiteral("Every Day"));
    else
        m_statusText = setToText(QStringLiteral("Every Hour"));
}

void ScanSchedule::deactivate()
{
    m_period.clear();
    m_countdown.setText(kTimerCurrentlyOff);
    m_status = QStringLiteral("OFF");
    m_countdown.setRunning(false);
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
    return isPeriod(m_period) ? Tick::ScanDue : Tick::Stopped;
}

void ScanSchedule::rearm()
{
    if (!isPeriod(m_period))
        return;
    m_countdown.restart(periodSeconds(m_period));
}

QString ScanSchedule::startupLabelText() const
{
    // Tested in this order, the last match winning; an off or empty status overrides any period.
    QString label;
    for (const char16_t *candidate : {u"Week", u"hour", u"day", u"2day"}) {
        if (m_period == QStringView(candidate))
            label = labelForPeriod(m_period);
    }
    // A status of "ON" without a period runs nothing either, so it reads as off too.
    if (m_status == u"OFF" || m_status.isEmpty() || label.isEmpty())
        label = QStringLiteral(
            "Auto Scan Is Currently OFF: Click here to change scan auto scan settings.");
    return label;
}

QString ScanSchedule::labelText() const
{
    if (m_switchedOffInWindow)
        return QStringLiteral("Auto Scan OFF: Click here to change scan auto scan settings.");
    return startupLabelText();
}

} // namespace brindle
