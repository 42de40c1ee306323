#pragma once

#include "scan/location_findings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// The last scan's results as the solution options reach them: the report's
// rows with their check boxes, the CheckedProblemList, and the DetectionList.
// The main window implements it over its report; tests over plain lists.
class ScanResults {
public:
    virtual ~ScanResults() = default;

    virtual int rowCount() const = 0;
    // The row's own text: the detected file name.
    virtual QString rowFileName(int row) const = 0;
    virtual bool isRowChecked(int row) const = 0;
    virtual void removeRow(int row) = 0;

    // The CheckedProblemList in the order ticked, each name with the bytes
    // the file system spells it with (empty bytes: the name's own encoding).
    virtual QList<FoundName> checkedProblems() const = 0;
    // Removes the first CheckedProblemList entry equal to the name.
    virtual void forgetCheckedProblem(const QString &name) = 0;

    // The DetectionList of the last scan, in order.
    virtual QStringList detectionList() const = 0;

    bool anyRowChecked() const
    {
        for (int row = 0; row < rowCount(); ++row) {
            if (isRowChecked(row))
                return true;
        }
        return false;
    }
};

} // namespace brindle
