#include "update/windows/auto_date_window.h"

#include "core/settings_store.h"
#include "core/windows/picture_button.h"
#include "update/auto_update_schedule.h"

#include <QEvent>
#include <QLabel>

namespace brindle {

AutoDateWindow::AutoDateWindow(AutoUpdateSchedule &schedule, SettingsStore &settings,
                               QWidget *parent)
    : SecondaryWindow(
          QStringLiteral("AutoDate"),
          QStringLiteral("Brindle Antivirus and Antispyware - Configure Automatic Updates"),
          parent),
      m_schedule(schedule), m_settings(settings)
{
    addHeading(QStringLiteral("Configure Automatic Updates:"));
    addText(QStringLiteral("Label6"), QStringLiteral("Countdown To Next Update Session:"));
    m_countdown = addText(QStringLiteral("Label7"), {});
    QFont bold = m_countdown->font();
    bold.setBold(true);
    m_countdown->setFont(bold);
    addText(QStringLiteral("Label2"), QStringLiteral("Status of Automatic Updates:"));
    m_status = addText(QStringLiteral("Label3"), {});

    addHeading(QStringLiteral("Main Auto Update Controls:"));
    auto *off = addButton(QStringLiteral("Image3"), QStringLiteral("Deactivate Auto Updates"));
    connect(off, &QPushButton::clicked, this, &AutoDateWindow::deactivate);

    addHeading(QStringLiteral("When Do You Want The Program To Update Itself?"));
    const struct {
        const char16_t *objectName, *caption, *interval;
    } intervals[] = {{u"Image7", u"Every Hour", u"hour"},
                     {u"Image6", u"Every Day", u"day"},
                     {u"Image5", u"Every Two Days", u"2day"},
                     {u"Image4", u"Every Week", u"Week"}};
    for (const auto &choice : intervals) {
        auto *button =
            addButton(QString::fromUtf16(choice.objectName), QString::fromUtf16(choice.caption));
        const QString interval = QString::fromUtf16(choice.interval);
        connect(button, &QPushButton::clicked, this,
                [this, interval] { chooseInterval(interval); });
    }
    auto *exit = addButton(QStringLiteral("Image8"), QStringLiteral("Exit Auto Update"));
    connect(exit, &QPushButton::clicked, this, &AutoDateWindow::exitAutoUpdate);
    addText(QStringLiteral("Label8"),
            QStringLiteral("Note: Countdown time works when the program is open. Therefore if the "
                           "program is closed, the timer will stop."));
    refresh();
}

void AutoDateWindow::refresh()
{
    m_countdown->setText(m_schedule.countdown());
    m_status->setText(m_schedule.statusText());
}

void AutoDateWindow::openFromUpdater()
{
    m_schedule.openFromUpdater(m_settings);
    refresh();
    show();
    raise();
    activateWindow();
    Q_EMIT scheduleChanged();
}

bool AutoDateWindow::event(QEvent *event)
{
    // Each time the window becomes the active one it settles the schedule
    // from what it shows: an interval switches it on, "Timer is Currently
    // OFF" switches it off.
    if (event->type() == QEvent::WindowActivate) {
        m_schedule.activate();
        refresh();
        Q_EMIT scheduleChanged();
    }
    return SecondaryWindow::event(event);
}

void AutoDateWindow::chooseInterval(const QString &interval)
{
    m_schedule.chooseInterval(interval, m_settings);
    refresh();
    Q_EMIT scheduleChanged();
}

void AutoDateWindow::deactivate()
{
    m_schedule.deactivate(m_settings);
    refresh();
    Q_EMIT scheduleChanged();
}

void AutoDateWindow::exitAutoUpdate()
{
    m_schedule.exitWindow();
    hide(); // stays loaded: nothing is written
    Q_EMIT scheduleChanged();
}

} // namespace brindle
