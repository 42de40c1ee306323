#include "core/windows/read_only_model.h"

namespace brindle {

ReadOnlyModel::ReadOnlyModel(const QAbstractItemModel &source, QObject *parent)
    : QIdentityProxyModel(parent)
{
    // The proxy takes a model it could change; every member through which a
    // view or a window would change it is overridden below to change nothing,
    // so the source is only read.
    setSourceModel(const_cast<QAbstractItemModel *>(&source));
}

bool ReadOnlyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.model() != this ||
        !flags(index).testFlag(Qt::ItemIsUserCheckable))
        return false;
    const auto asked = value.value<Qt::CheckState>();
    Q_EMIT checkRequested(index.row(), asked == Qt::Checked);
    return index.data(Qt::CheckStateRole).value<Qt::CheckState>() == asked;
}

bool ReadOnlyModel::setItemData(const QModelIndex &, const QMap<int, QVariant> &)
{
    return false;
}

bool ReadOnlyModel::clearItemData(const QModelIndex &)
{
    return false;
}

bool ReadOnlyModel::setHeaderData(int, Qt::Orientation, const QVariant &, int)
{
    return false;
}

bool ReadOnlyModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool ReadOnlyModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

bool ReadOnlyModel::moveRows(const QModelIndex &, int, int, const QModelIndex &, int)
{
    return false;
}

bool ReadOnlyModel::insertColumns(int, int, const QModelIndex &)
{
    return false;
}

bool ReadOnlyModel::removeColumns(int, int, const QModelIndex &)
{
    return false;
}

bool ReadOnlyModel::moveColumns(const QModelIndex &, int, int, const QModelIndex &, int)
{
    return false;
}

bool ReadOnlyModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return false;
}

void ReadOnlyModel::sort(int, Qt::SortOrder)
{
    // The source keeps its own order.
}

} // namespace brindle
