#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;

namespace brindle {

class ScanHistory;

// The History window, `ScanHistory`: the last scans, newest first (when,
// what kind, where, files looked at, detections, time taken), and under them
// what the chosen scan found and what became of it. It follows the history
// while open.
class ScanHistoryWindow : public QWidget {
    Q_OBJECT
public:
    static QString caption();

    explicit ScanHistoryWindow(const ScanHistory &history, QWidget *parent = nullptr);

private:
    void showScans();
    void showDetectionsOf(int row);

    const ScanHistory &m_history;
    QTreeWidget *m_scans = nullptr;
    QTreeWidget *m_detections = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace brindle
