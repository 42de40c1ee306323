/*
 * Shows the scan history as two tables, with the scans above and the detections of the current
 * scan below, and a summary line between them. Control runs through the upper table: showScans()
 * rebuilds it and makes the first row current, and that change of current item calls
 * showDetectionsOf(), which fills the lower table and the summary. A click on another scan takes
 * the same path. The history's changed signal repeats the whole rebuild while the window exists.
 */
#include "results/windows/scan_history_window.h"

#include "results/instance.h"
#include "results/scan_history.h"
#include "results/windows/window_parts.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brindle {

namespace {

constexpr int kHistoryWindowWidth = 760;

// Shared set-up of both tables. They are flat, so the branch decoration is off, and the last
// column gets no width from the callers because it stretches.
QTreeWidget *listOf(const QString &objectName, const QString &accessibleName,
                    const QStringList &columns, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(true);
    return list;
}

QString locationsText(const ScanRecord &record)
{
    QStringList shown;
    for (const QByteArray &location : record.locations)
        shown.append(readablePath(location));
    return shown.join(QStringLiteral("; "));
}

// Works on its own copy of the text, which needs at least one character for the capital. An
// interrupted scan gets " (stopped)" added.
QString kindCaption(const ScanRecord &record)
{
    QString kind = ScanRecord::kindText(record.kind);
    kind[0] = kind[0].toUpper();
    return record.interrupted ? kind + QStringLiteral(" (stopped)") : kind;
}

// Rounds to the nearest second before choosing the form, so "60 s" cannot appear: 59499 ms gives
// "59 s", while 59500 ms gives 60 seconds and so "1 min 0 s". Under 500 ms it is "0 s". Hours are
// not split off: 3600000 ms reads "60 min 0 s".
QString durationText(qint64 milliseconds)
{
    const qint64 seconds = (milliseconds + 500) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

} // namespace

QString ScanHistoryWindow::caption()
{
    return QStringLiteral("Brindle Antivirus and Antispyware - History of Scans");
}

ScanHistoryWindow::ScanHistoryWindow(const ScanHistory &history, QWidget *parent)
    : QWidget(parent), m_history(history)
{
    using namespace window_parts;
    QVBoxLayout *layout =
        menuWindow(this, QStringLiteral("ScanHistory"), caption(), QStringLiteral("Close History"));
    QLabel *intro =
        text(QStringLiteral("Label1"),
             QStringLiteral("The last %1 scans are kept here, newest first. Click on a scan to see "
                            "what it found.")
                 .arg(QLocale().toString(ScanHistory::kMaxRecords)),
             this);
    intro->setFixedWidth(kHistoryWindowWidth);
    layout->addWidget(intro);

    m_scans = listOf(QStringLiteral("List1"), QStringLiteral("Scans"),
                     {QStringLiteral("When"), QStringLiteral("Kind"), QStringLiteral("Files"),
                      QStringLiteral("Found"), QStringLiteral("Time"), QStringLiteral("Locations")},
                     this);
    // The five widths add up to 490, which leaves at most 270 of the 760 pixels for the locations.
    m_scans->setColumnWidth(0, 150);
    m_scans->setColumnWidth(1, 130);
    m_scans->setColumnWidth(2, 70);
    m_scans->setColumnWidth(3, 60);
    m_scans->setColumnWidth(4, 80);
    m_scans->setFixedSize(kHistoryWindowWidth, 220);
    layout->addWidget(m_scans);

    m_summary = text(QStringLiteral("Label2"), {}, this);
    m_summary->setFixedWidth(kHistoryWindowWidth);
    layout->addWidget(m_summary);

    m_detections = listOf(
        QStringLiteral("List2"), QStringLiteral("Detections of the scan"),
        {QStringLiteral("Problem"), QStringLiteral("Found by"), QStringLiteral("Path")}, this);
    m_detections->setColumnWidth(0, 200);
    m_detections->setColumnWidth(1, 80);
    m_detections->setFixedSize(kHistoryWindowWidth, 180);
    layout->addWidget(m_detections);

    // Without a current item the row is passed on as -1, which empties the lower table.
    connect(m_scans, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        showDetectionsOf(current ? m_scans->indexOfTopLevelItem(current) : -1);
    });
    connect(&history, &ScanHistory::changed, this, &ScanHistoryWindow::showScans);
    // Has to follow the connection to currentItemChanged, since showScans() relies on it to fill
    // the lower table and the summary.
    showScans();
}

void ScanHistoryWindow::showScans()
{
    const QList<ScanRecord> &records = m_history.records();
    m_scans->clear();
    // Newest first: row r is record size - 1 - r.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const ScanRecord &record = records[i];
        auto *row = new QTreeWidgetItem(
            m_scans,
            {QLocale().toString(record.started, QLocale::ShortFormat), kindCaption(record),
             QLocale().toString(record.filesLookedAt), QLocale().toString(record.detectionCount),
             durationText(record.durationMs), locationsText(record)});
        // The locations column is often too narrow for several joined paths, so the tooltip
        // repeats its full text.
        row->setToolTip(5, row->text(5));
    }
    if (records.isEmpty()) {
        m_summary->setText(QStringLiteral("No scan has finished yet."));
        m_detections->clear();
        return;
    }
    // Triggers showDetectionsOf(0) through currentItemChanged. After a change in the history the
    // newest scan is therefore current again, whichever one was chosen before.
    m_scans->setCurrentItem(m_scans->topLevelItem(0));
}

void ScanHistoryWindow::showDetectionsOf(int row)
{
    m_detections->clear();
    const QList<ScanRecord> &records = m_history.records();
    // For a row outside the records the summary keeps its former text; showScans() sets a new one
    // before it is done.
    if (row < 0 || row >= records.size())
        return;
    // Undoes the reversed order of the table: with 5 records, row 0 is record 4 and row 4 is
    // record 0.
    const ScanRecord &record = records[records.size() - 1 - row];
    // The item adds itself to the table given as its parent, which then owns it and deletes it on
    // clear().
    for (const ScanRecord::Found &found : record.detections)
        new QTreeWidgetItem(m_detections, {found.name, found.how, readablePath(found.path)});
    QString summary = QStringLiteral("%1 detection(s), %2 ignored, %3 put in the quarantine, %4 "
                                     "deleted.")
                          .arg(record.detectionCount)
                          .arg(record.ignoredCount)
                          .arg(record.quarantined.size())
                          .arg(record.deleted.size());
    // A record may hold fewer detections than it counted. With 250 counted and 100 held, the
    // summary starts with 250 and ends with "The first 100 are listed."
    if (record.detectionCount > record.detections.size())
        summary += QStringLiteral(" The first %1 are listed.").arg(record.detections.size());
    m_summary->setText(summary);
}

} // namespace brindle
