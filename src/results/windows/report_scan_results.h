#pragma once

#include "results/scan_results.h"

namespace brindle {

class CheckedProblemList;
class ReportView;
class ScanProcedure;

// The scan page's report, the CheckedProblemList and the last scan's
// detections as the ignore list and the removal reach them.
class ReportScanResults final : public ScanResults {
public:
    ReportScanResults(ReportView &report, CheckedProblemList &checked, const ScanProcedure &scan);

    int rowCount() const override;
    QString rowFileName(int row) const override;
    bool isRowChecked(int row) const override;
    void removeRow(int row) override;
    QList<FoundName> checkedProblems() const override;
    void forgetCheckedProblem(const QString &name) override;
    QStringList detectionList() const override;

private:
    ReportView &m_report;
    CheckedProblemList &m_checked;
    const ScanProcedure &m_scan;
};

} // namespace brindle
