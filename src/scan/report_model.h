#pragma once

#include "scan/detection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

namespace brindle {

class ScanEngine;

// The scan report: one row per detected file with a check box, in the order
// the rows were added, never sorted. The same name may stand in two rows when
// two files of that name are detected.
//
// A scan it follows adds a row only for a detection it does not hold yet (the
// same file, found the same way): an Active Agent pass finds the same files
// at every pass, and a row for each would grow the report without end. Rows
// appended by hand are bounded: once it holds kRowBound rows, a row for a
// detection it already holds is not added again, and the report tells so
// once (repeatsHeldBack). A row for anything else is always added.
//
// It also keeps the CheckedProblemList: the detections of the ticked rows in
// the order they were ticked. Ticking a row adds its detection at the end;
// unticking one removes the first entry of the same problem (the same name,
// exact and case-sensitive, found the same way), so two ticked rows of one
// name stand twice. The removal searches for those: a name detection by its
// name, a content detection by its content.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        FileName,
        ProblemName,
        ProblemType,
        Severity,
        Description,
        ActionTaken, // stays empty
        ColumnCount
    };

    static constexpr int kRowBound = 1000;
    // The scan status box's line when the report first holds a row back.
    static QString repeatsHeldBackLine();

    explicit ReportModel(QObject *parent = nullptr);

    // Follows a scan engine: a manual scan empties the report when it starts,
    // every detection becomes a row.
    void follow(const ScanEngine &scan);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Qt::CheckStateRole on the first column ticks or unticks the row.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Adds the detection's row, unless the report is at its bound and holds
    // that detection already; true when it was added.
    bool appendRow(const Detection &detection);
    void clear(); // the rows and the CheckedProblemList
    const Detection &row(int row) const { return m_rows.at(row).detection; }
    QStringList fileNames() const;

    bool isChecked(int row) const { return m_rows.at(row).checked; }
    void setChecked(int row, bool checked);
    bool anyChecked() const;

    // The CheckedProblemList, each name with the bytes the file system spells
    // it with, in the order ticked.
    const QList<Detection> &checkedProblems() const { return m_checkedProblems; }
    QStringList checkedNames() const;
    // Removes the first CheckedProblemList entry of the same problem; one
    // that is not listed changes nothing.
    void forgetCheckedProblem(const Detection &detection);

    // Takes the ticked rows out of the report, from the last one up so that
    // the unticked rows keep their order, and gives their detections in
    // report order. The CheckedProblemList is left as it is.
    QList<Detection> takeCheckedRows();

Q_SIGNALS:
    // A repeated row was held back, the first time since the report was emptied.
    void repeatsHeldBack();

private:
    struct Row {
        Detection detection;
        bool checked = false;
    };

    QList<Row> m_rows;
    QHash<DetectionIdentity, int> m_rowsOfDetection;
    bool m_heldBack = false;
    QList<Detection> m_checkedProblems;
};

} // namespace brindle
