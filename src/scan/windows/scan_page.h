#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace brindle {

class CheckedProblemList;
class ReportView;
class ScanProcedure;
class StatusBox;
class TwipsLayout;

// The scan page: the results frame with the scan status box, the location
// being searched and the solution options, and under it the report. It follows
// a scan procedure: its location, its report rows and its count.
class ScanPage : public QWidget {
    Q_OBJECT
public:
    ScanPage(const TwipsLayout &layout, StatusBox &scanStatusBox, CheckedProblemList &checked,
             QWidget *parent);

    // Shows what `scan` tells as it runs.
    void follow(const ScanProcedure &scan);

    ReportView &report() { return *m_report; }
    void setCurrentLocation(const QString &location);
    void setPageLabel(const QString &text);

Q_SIGNALS:
    void openIgnoreListRequested();
    void ignoreCheckedRequested();
    void deleteCheckedRequested();

private:
    void buildResultsFrame(const TwipsLayout &layout, StatusBox &scanStatusBox);
    void buildDetailPanel(const TwipsLayout &layout);
    void buildHiddenFoundTable(const TwipsLayout &layout);

    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_currentLocation = nullptr;
    QLabel *m_statusLine = nullptr;
    QLabel *m_detectedCount = nullptr;
    ReportView *m_report = nullptr;
};

} // namespace brindle
