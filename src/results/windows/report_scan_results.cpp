#include "results/windows/report_scan_results.h"

#include "scan/checked_problem_list.h"
#include "scan/scan_procedure.h"
#include "scan/windows/report_view.h"

namespace brindle {

ReportScanResults::ReportScanResults(ReportView &report, CheckedProblemList &checked,
                                     const ScanProcedure &scan)
    : m_report(report), m_checked(checked), m_scan(scan)
{
}

int ReportScanResults::rowCount() const
{
    return m_report.topLevelItemCount();
}

QString ReportScanResults::rowFileName(int row) const
{
    return m_report.topLevelItem(row)->text(0);
}

bool ReportScanResults::isRowChecked(int row) const
{
    return m_report.topLevelItem(row)->checkState(0) == Qt::Checked;
}

void ReportScanResults::removeRow(int row)
{
    delete m_report.takeTopLevelItem(row);
}

QList<FoundName> ReportScanResults::checkedProblems() const
{
    // The report shows names decoded; the search needs the bytes the disk
    // spells them with, which the detections keep.
    QList<FoundName> names;
    for (const QString &name : m_checked.names()) {
        FoundName found{name, {}};
        for (const FoundName &detection : m_scan.detectionList().entries()) {
            if (detection.name == name) {
                found = detection;
                break;
            }
        }
        names.append(found);
    }
    return names;
}

void ReportScanResults::forgetCheckedProblem(const QString &name)
{
    m_checked.rowUnchecked(name);
}

QStringList ReportScanResults::detectionList() const
{
    return m_scan.detectionList().names();
}

} // namespace brindle
