#pragma once

#include <QTreeView>

namespace brindle {

class ReportModel;

// The scan report as the scan page shows it: the report model's six
// columns at their widths, a check box in front of every row.
class ReportView : public QTreeView {
    Q_OBJECT
public:
    ReportView(ReportModel &report, qreal logicalDpi, QWidget *parent = nullptr);
};

} // namespace brindle
