#pragma once

#include <QIdentityProxyModel>

namespace brindle {

// A model as a window's view shows it: the view reads the source through it
// and changes nothing. What a view would change on its own, the tick of a
// check box, goes out as checkRequested() for the window to forward to the
// part that owns the source; the source's tick then shows when that part
// changes it. Rows, columns, texts and flags are the source's, so the view
// and its accessible tree look as they would over the source itself.
class ReadOnlyModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit ReadOnlyModel(const QAbstractItemModel &source, QObject *parent = nullptr);

    // A tick asked of a checkable cell: checkRequested(), then true when the
    // source now shows the state asked for.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
    bool clearItemData(const QModelIndex &index) override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = {}) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = {}) override;
    bool moveColumns(const QModelIndex &sourceParent, int sourceColumn, int count,
                     const QModelIndex &destinationParent, int destinationChild) override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    void checkRequested(int row, bool checked);
};

} // namespace brindle
