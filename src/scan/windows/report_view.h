#pragma once

#include <QTreeView>

namespace brindle {

class ReportModel;

// The scan report as the scan page shows it: the report model's six
// columns at their widths, a check box in front of every row. It reads the
// report; the user's tick goes out as checkRequested().
class ReportView : public QTreeView {
    Q_OBJECT
public:
    ReportView(const ReportModel &report, qreal logicalDpi, QWidget *parent = nullptr);

Q_SIGNALS:
    void checkRequested(int row, bool checked);
};

} // namespace brindle
