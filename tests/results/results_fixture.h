#pragma once

#include "core/attention_sink.h"
#include "platform/drives.h"
#include "results/scan_results.h"

#include <QStringList>

namespace brindle::test {

// A scan report in memory: rows with their check boxes, the
// CheckedProblemList and the DetectionList.
class FakeScanResults final : public ScanResults {
public:
    struct Row {
        QString name;
        bool checked = false;
    };

    // Ticks a row the way the report does: its name joins the CheckedProblemList.
    void addRow(const QString &name, bool checked = false, const QByteArray &rawName = {})
    {
        rows.append({name, checked});
        if (checked)
            checked_.append(FoundName{name, rawName});
    }
    void tick(const QString &name, const QByteArray &rawName = {})
    {
        checked_.append(FoundName{name, rawName});
    }

    int rowCount() const override { return int(rows.size()); }
    QString rowFileName(int row) const override { return rows.at(row).name; }
    bool isRowChecked(int row) const override { return rows.at(row).checked; }
    void removeRow(int row) override { rows.removeAt(row); }
    QList<FoundName> checkedProblems() const override { return checked_; }
    void forgetCheckedProblem(const QString &name) override
    {
        for (qsizetype i = 0; i < checked_.size(); ++i) {
            if (checked_.at(i).name == name) {
                checked_.removeAt(i);
                return;
            }
        }
    }
    QStringList detectionList() const override { return detections; }

    QStringList rowNames() const
    {
        QStringList names;
        for (const Row &row : rows)
            names.append(row.name);
        return names;
    }
    QStringList checkedNames() const
    {
        QStringList names;
        for (const FoundName &name : checked_)
            names.append(name.name);
        return names;
    }

    QList<Row> rows;
    QList<FoundName> checked_;
    QStringList detections;
};

class FixedDrives final : public Drives {
public:
    QStringList logicalDriveRoots() const override { return roots; }
    QStringList roots;
};

class RecordingAttention final : public AttentionSink {
public:
    void ShowAttention(const QString &message) override { shown.append(message); }
    QStringList shown;
};

} // namespace brindle::test
