#pragma once

#include <QTreeWidget>

namespace brindle {

class CheckedProblemList;
struct ProblemDetail;

// The scan report: one row per detected file with a check box, six columns.
// Ticking and unticking rows keeps the CheckedProblemList in step.
class ReportView : public QTreeWidget {
    Q_OBJECT
public:
    ReportView(CheckedProblemList &checked, qreal logicalDpi, QWidget *parent = nullptr);

    void appendRow(const ProblemDetail &detail);
    void clearRows();

private:
    void onItemChanged(QTreeWidgetItem *item, int column);

    CheckedProblemList &m_checked;
};

} // namespace brindle
