#pragma once

#include "quarantine/quarantine_record.h"

#include <QAbstractTableModel>
#include <QList>

namespace brindle {

class Prompts;
class QuarantineStore;

// What the Quarantine window shows and does: the kept files (original path,
// detection, when kept) as a table, and restoring, deleting and emptying,
// each of which answers with the line the window shows.
class QuarantineList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PathColumn, DetectionColumn, KeptColumn, ColumnCount };

    QuarantineList(QuarantineStore &store, Prompts &prompts, QObject *parent = nullptr);

    static QString title() { return QStringLiteral("Brindle Quarantine"); }

    // Reads the quarantine again (the removal keeps files while the window is
    // open), after the items past their age have gone.
    void refresh();
    const QuarantineRecord *item(int row) const;
    // How many days a file is kept.
    int keptDays() const;

    // To its place; when something stands there or its folder is gone, the
    // user is asked for another folder.
    QString restore(int row);
    QString deleteForever(int row); // asks first
    QString emptyQuarantine();      // asks first

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A file stands at its place (or the one chosen) again: its bare name,
    // so that the ignore list may be offered.
    void restored(const QString &fileName);

private:
    QuarantineStore &m_store;
    Prompts &m_prompts;
    QList<QuarantineRecord> m_items;
};

} // namespace brindle
