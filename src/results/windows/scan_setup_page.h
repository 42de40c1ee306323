#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListView;

namespace brindle {

class ScanLocations;
class TwipsLayout;

// The Scan Setup page: the definitions figures, the marks of the location
// schedule's period, and the scan list with the links that change it. The
// list shows the scan locations' model, read-only, and follows their
// selection; the user's selection, links and double-click go out as the
// requests below.
class ScanSetupPage : public QWidget {
    Q_OBJECT
public:
    ScanSetupPage(const TwipsLayout &layout, const ScanLocations &locations, QWidget *parent);

    QListView &scanListView() { return *m_scanList; }
    void setDefinitionsCount(const QString &line);
    void setProtectionFigure(const QString &line);
    void setFilePeriodMarks(const QStringList &marks);

Q_SIGNALS:
    void rowSelected(int row); // -1: none
    void addLocationRequested();
    void removeLocationRequested(int row);
    void saveListRequested();

private:
    void buildStatusSection(const TwipsLayout &layout);
    void buildQueueSection(const TwipsLayout &layout);
    void showScanList();
    void selectRow(int row);

    const ScanLocations &m_locations;
    QListView *m_scanList = nullptr;
    QLabel *m_definitionsCount = nullptr;
    QLabel *m_protectionFigure = nullptr;
    QList<QLabel *> m_filePeriodMarks;
};

} // namespace brindle
