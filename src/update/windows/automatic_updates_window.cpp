#include "update/windows/automatic_updates_window.h"

#include "core/windows/picture_button.h"
#include "update/auto_update_schedule.h"

#include <QEvent>
#include <QLabel>

namespace brindle {

AutomaticUpdatesWindow::AutomaticUpdatesWindow(const AutoUpdateSchedule &schedule, QWidget *parent)
    : SecondaryWindow(
          QStringLiteral("AutoDate"),
          QStringLiteral("Brindle Antivirus and Antispyware - Configure Automatic Updates"),
          parent),
      m_schedule(schedule)
{
    // A window of its own with a fixed border, not a tool window like the updater that opens it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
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
    connect(off, &QPushButton::clicked, this, &AutomaticUpdatesWindow::deactivateRequested);

    addHeading(QStringLiteral("When Do You Want The Program To Update Itself?"));
    const struct {
        const char16_t *objectName, *caption;
        Period interval;
    } intervals[] = {{u"Image7", u"Every Hour", Period::Hour},
                     {u"Image6", u"Every Day", Period::Day},
                     {u"Image5", u"Every Two Days", Period::TwoDays},
                     {u"Image4", u"Every Week", Period::Week}};
    for (const auto &choice : intervals) {
        auto *button =
            addButton(QString::fromUtf16(choice.objectName), QString::fromUtf16(choice.caption));
        connect(button, &QPushButton::clicked, this,
                [this, interval = choice.interval] { Q_EMIT intervalChosen(interval); });
    }
    auto *exit = addButton(QStringLiteral("Image8"), QStringLiteral("Exit Auto Update"));
    connect(exit, &QPushButton::clicked, this, [this] {
        Q_EMIT exitRequested();
        hide(); // stays loaded: nothing is written
    });
    addText(QStringLiteral("Label8"),
            QStringLiteral("Note: Countdown time works when the program is open. Therefore if the "
                           "program is closed, the timer will stop."));
    refresh();
}

void AutomaticUpdatesWindow::refresh()
{
    m_countdown->setText(m_schedule.countdown());
    m_status->setText(m_schedule.statusText());
}

void AutomaticUpdatesWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
}

bool AutomaticUpdatesWindow::event(QEvent *event)
{
    // Each time the window becomes the active one the schedule settles from
    // what it shows: an interval switches it on, "Timer is Currently OFF"
    // switches it off.
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT activated();
    return SecondaryWindow::event(event);
}

} // namespace brindle
