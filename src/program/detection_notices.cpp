/*
 * Turns the end of an automatic scan into at most one desktop notice. The engine's finished signal
 * leads to onFinished(), which compares the files now in the detection list with the set
 * remembered for that kind of scan and hands only the new ones to noticeFor(). An empty result
 * from finderOf() marks the kinds of scan that stay silent.
 */
#include "program/detection_notices.h"

#include "scan/scan_engine.h"

#include <QFile>

namespace brindle {

namespace {

// Who found the files, as the notice's body starts; none for a manual scan.
QString finderOf(DiskJob job)
{
    switch (job) {
    case DiskJob::ScheduledScan:
        return QStringLiteral("A scheduled scan");
    case DiskJob::FileScheduleScan:
        return QStringLiteral("The countdown scan");
    case DiskJob::AgentPass:
        return QStringLiteral("The Active Agent");
    case DiskJob::ManualScan:
    case DiskJob::RemovalSearch:
        return {};
    }
    return {};
}

} // namespace

DetectionNotices::DetectionNotices(const ScanEngine &engine, DesktopNotifications &notifications,
                                   QObject *parent)
    : QObject(parent), m_engine(engine), m_notifications(notifications)
{
    connect(&engine, &ScanEngine::finished, this, &DetectionNotices::onFinished);
}

DesktopNotifications::Notice DetectionNotices::noticeFor(DiskJob job,
                                                         const QList<FoundName> &newFiles)
{
    // newFiles must hold at least one file, since first() is read without a check; onFinished()
    // makes sure of that. Three files give "3 problems" and a body that ends in "and 2 more."
    const qsizetype count = newFiles.size();
    DesktopNotifications::Notice notice;
    notice.summary = count == 1 ? QStringLiteral("Brindle found 1 problem")
                                : QStringLiteral("Brindle found %1 problems").arg(count);
    notice.body =
        finderOf(job) + QStringLiteral(" found ") + QFile::decodeName(newFiles.first().rawPath);
    if (count > 1)
        notice.body += QStringLiteral(" and %1 more").arg(count - 1);
    notice.body += u'.';
    notice.actionLabel = QStringLiteral("Show Scan Results");
    return notice;
}

void DetectionNotices::onFinished(const ScanResult &result)
{
    if (finderOf(result.job).isEmpty() || result.refused)
        return;
    // The first scan of a kind finds an empty set here, so each of its files counts as new.
    QSet<QByteArray> &lastFound = m_lastFound[result.job];
    QSet<QByteArray> found;
    QList<FoundName> newFiles;
    // The countdown scan's list ends with a marker that no file stands
    // behind; a file found both by its name and by its content is one file.
    for (const Detection &entry : m_engine.detectionList().entries()) {
        const QByteArray file = entry.identity().file;
        if (entry.found.rawPath.isEmpty() || found.contains(file))
            continue;
        found.insert(file);
        if (!lastFound.contains(file))
            newFiles.append(entry.found);
    }
    // An interrupted walk may not have reached earlier finds, so it only adds: {A, B} remembered
    // and {B, C} found leaves {A, B, C}. A complete scan would leave {B, C}, and A is told of
    // again if it returns.
    if (result.interrupted)
        lastFound.unite(found);
    else
        lastFound = std::move(found);
    if (!newFiles.isEmpty())
        m_notifications.notify(noticeFor(result.job, newFiles));
}

} // namespace brindle
