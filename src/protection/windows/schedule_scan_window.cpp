/*
 * Shows the countdown and status of the scan schedule and offers buttons to set or deactivate it.
 * The buttons work directly on the shared ScanSchedule, which must outlive the window. After a
 * change the labels are refreshed and scheduleChanged() tells the rest of the program.
 */
#include "protection/windows/schedule_scan_window.h"

#include "core/windows/picture_button.h"
#include "protection/scan_schedule.h"

#include <QLabel>

namespace brindle {

ScheduleScanWindow::ScheduleScanWindow(ScanSchedule &schedule, const QString &defaultScanLocation,
                                       QWidget *parent)
    : SecondaryWindow(QStringLiteral("ScheduleScan"), QStringLiteral("Schedule A Scan"), parent),
      m_schedule(schedule)
{
    addHeading(QStringLiteral("Countdown To Next Scan Session:"));
    // Left empty here; refresh() fills this label and the status label below.
    m_countdown = addText(QStringLiteral("Label7"), {});
    addHeading(QStringLiteral("Status of Scheduled Scanning:"));
    m_status = addText(QStringLiteral("Label5"), {});
    // Set once: refresh() does not touch this label, so a later change of location shows only in a
    // new window.
    addValue(QStringLiteral("Default Scan Location:"), QStringLiteral("Label11"))
        ->setText(defaultScanLocation);

    auto *deactivate = addButton(QStringLiteral("Image3"), QStringLiteral("Deactivate Auto Scan"));
    connect(deactivate, &QPushButton::clicked, this, [this] {
        // The schedule changes first, so the labels and the receivers of the signal already see
        // the timer off and the period cleared.
        m_schedule.deactivate();
        refresh();
        Q_EMIT scheduleChanged();
    });
    const struct {
        const char16_t *objectName, *caption, *period;
    } periods[] = {{u"Image4", u"Every Week", u"Week"},
                   {u"Image5", u"Every Two Days", u"2day"},
                   {u"Image6", u"Every Day", u"day"},
                   {u"Image7", u"Every Hour", u"hour"}};
    for (const auto &choice : periods) {
        auto *button =
            addButton(QString::fromUtf16(choice.objectName), QString::fromUtf16(choice.caption));
        const QString period = QString::fromUtf16(choice.period);
        connect(button, &QPushButton::clicked, this, [this, period] {
            m_schedule.choosePeriod(period);
            refresh();
            Q_EMIT scheduleChanged();
        });
    }
    auto *exit = addButton(QStringLiteral("Image8"), QStringLiteral("Exit Schedule A Scan"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    addText(QStringLiteral("Label9"),
            QStringLiteral("Note: Countdown time works when the program is open. Therefore if the "
                           "program is closed, the timer will stop."));
    refresh();
}

void ScheduleScanWindow::refresh()
{
    // Nothing in this class follows the timer, so a tick becomes visible only when this is called
    // again.
    m_countdown->setText(m_schedule.countdown());
    m_status->setText(m_schedule.statusText());
}

} // namespace brindle
