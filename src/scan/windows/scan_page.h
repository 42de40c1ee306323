#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace brindle {

class ReportModel;
class ReportView;
class ScanNarrator;
class ScanEngine;
class StatusBox;
class TwipsLayout;

// The scan page: the results frame with the scan status box, the location
// being searched and the solution options, and under it the report. It
// follows a scan engine (the location it searches) and its narrator (the
// status line and the count). It reads the report; a tick of a row goes out
// as reportCheckRequested().
class ScanPage : public QWidget {
    Q_OBJECT
public:
    ScanPage(const TwipsLayout &layout, const StatusBox &scanStatusBox, const ReportModel &report,
             QWidget *parent);

    void follow(const ScanEngine &scan, const ScanNarrator &narrator);

    ReportView &report() { return *m_report; }
    void setCurrentLocation(const QString &location);
    void setPageLabel(const QString &text);
    // The report under the results frame; the countdown scan shows the frame
    // alone.
    void setReportShown(bool shown);

Q_SIGNALS:
    void openIgnoreListRequested();
    void ignoreCheckedRequested();
    void deleteCheckedRequested();
    void openQuarantineRequested();
    void reportCheckRequested(int row, bool checked);

private:
    void buildResultsFrame(const TwipsLayout &layout, const StatusBox &scanStatusBox);
    void buildSolutionOptions(const TwipsLayout &layout, QWidget *frame);
    void buildDetailPanel(const TwipsLayout &layout, const ReportModel &report);

    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_currentLocation = nullptr;
    QLabel *m_statusLine = nullptr;
    QLabel *m_detectedCount = nullptr;
    ReportView *m_report = nullptr;
};

} // namespace brindle
