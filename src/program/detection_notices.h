#pragma once

#include "platform/desktop_notifications.h"
#include "scan/disk_job.h"
#include "scan/location_findings.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include <map>

namespace brindle {

class ScanEngine;
struct ScanResult;

// Tells the desktop what the scans that start without a click find (the
// scheduled scan, the countdown scan and the Active Agent's passes), so that
// a user working in another window learns of it. A notice names only the
// files that the last complete scan of the same kind did not find: the agent
// finds an unchanged file at every pass and tells of it once, while a file
// that went and came back is told of again. A scan cut short by Stop Scan
// forgets nothing. The manual scan tells nothing: its user is watching it.
class DetectionNotices : public QObject {
    Q_OBJECT
public:
    DetectionNotices(const ScanEngine &engine, DesktopNotifications &notifications,
                     QObject *parent = nullptr);

    // The notice for the new files a scan of that kind found: how many, and
    // the first one's path.
    static DesktopNotifications::Notice noticeFor(DiskJob job, const QList<FoundName> &newFiles);

private:
    void onFinished(const ScanResult &result);

    const ScanEngine &m_engine;
    DesktopNotifications &m_notifications;
    // Of each kind of scan, the paths its last complete scan found.
    std::map<DiskJob, QSet<QByteArray>> m_lastFound;
};

} // namespace brindle
