#include "protection/windows/schedule_window.h"

#include "core/windows/picture_button.h"
#include "protection/scan_schedule.h"

#include <QLabel>

namespace brindle {

ScheduleWindow::ScheduleWindow(const ScanSchedule &schedule, const QString &defaultScanLocation,
                               QWidget *parent)
    : SecondaryWindow(QStringLiteral("ScheduleScan"), QStringLiteral("Schedule A Scan"), parent),
      m_schedule(schedule)
{
    setAttribute(Qt::WA_DeleteOnClose);
    addHeading(QStringLiteral("Countdown To Next Scan Session:"));
    m_countdown = addText(QStringLiteral("Label7"), {});
    addHeading(QStringLiteral("Status of Scheduled Scanning:"));
    m_status = addText(QStringLiteral("Label5"), {});
    addValue(QStringLiteral("Default Scan Location:"), QStringLiteral("Label11"))
        ->setText(defaultScanLocation);

    auto *deactivate = addButton(QStringLiteral("Image3"), QStringLiteral("Deactivate Auto Scan"));
    connect(deactivate, &QPushButton::clicked, this, &ScheduleWindow::deactivateRequested);
    const struct {
        const char16_t *objectName, *caption;
        Period period;
    } periods[] = {{u"Image4", u"Every Week", Period::Week},
                   {u"Image5", u"Every Two Days", Period::TwoDays},
                   {u"Image6", u"Every Day", Period::Day},
                   {u"Image7", u"Every Hour", Period::Hour}};
    for (const auto &choice : periods) {
        auto *button =
            addButton(QString::fromUtf16(choice.objectName), QString::fromUtf16(choice.caption));
        connect(button, &QPushButton::clicked, this,
                [this, period = choice.period] { Q_EMIT periodChosen(period); });
    }
    auto *exit = addButton(QStringLiteral("Image8"), QStringLiteral("Exit Schedule A Scan"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    addText(QStringLiteral("Label9"),
            QStringLiteral("Note: Countdown time works when the program is open. Therefore if the "
                           "program is closed, the timer will stop."));
    refresh();
}

void ScheduleWindow::refresh()
{
    m_countdown->setText(m_schedule.countdown());
    m_status->setText(m_schedule.statusText());
}

} // namespace brindle
