#pragma once

#include <QObject>
#include <QStringList>

class QListWidget;

namespace brindle {

class ScanLocations;

// Keeps the scan-setup page's list, the ScanList the scans read and the
// scan-location operations in step: every edit of the operations shows in the
// list and reaches the ScanList, and the list's selection is theirs.
class ScanListBinding : public QObject {
    Q_OBJECT
public:
    ScanListBinding(ScanLocations &locations, QListWidget &view, QStringList &scanList,
                    QObject *parent = nullptr);

private:
    void showEntries();

    ScanLocations &m_locations;
    QListWidget &m_view;
    QStringList &m_scanList;
};

} // namespace brindle
