/*
 * Shows the store's records as a flat, three-column table and carries out the user's restore and
 * delete requests. The rows are a snapshot taken by refresh(), so every action that changes the
 * store refreshes afterwards, and data() reads only the snapshot. An action looks its record up by
 * row, asks the user where needed, calls the store and answers with a line of text; an empty
 * answer means the user said no.
 */
#include "results/quarantine_list.h"

#include "platform/prompts.h"
#include "quarantine/quarantine_store.h"
#include "results/instance.h"

#include <QFile>

namespace brindle {

namespace {

QString pickKeptFileFirstText()
{
    return QStringLiteral("Click on a kept file first.");
}

} // namespace

QuarantineList::QuarantineList(QuarantineStore &store, Prompts &prompts, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_prompts(prompts)
{
    refresh();
}

void QuarantineList::refresh()
{
    // Expiring comes before the copy, so no row shows an item that has just gone. Both happen
    // inside the model reset, which makes views drop their old indexes.
    beginResetModel();
    // A program that runs for weeks lets old items go when they are looked at,
    // as the next start would.
    m_store.expire(QDateTime::currentDateTimeUtc());
    m_items = m_store.items();
    endResetModel();
}

const QuarantineRecord *QuarantineList::item(int row) const
{
    // The pointer leads into m_items and is good only until the next refresh(). Row -1, as an
    // invalid index gives, yields null.
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

int QuarantineList::keptDays() const
{
    return m_store.bounds().maxAgeDays;
}

QString QuarantineList::restore(int row)
{
    const QuarantineRecord *record = item(row);
    if (!record)
        return pickKeptFileFirstText();
    const QString id = record->id;
    const QByteArray original = record->originalPath; // the refresh below drops `record`
    const QString shown = readablePath(original);
    QuarantineStore::RestoreResult restored = m_store.restore(id);
    QString place = shown;
    using Outcome = QuarantineStore::RestoreResult::Outcome;
    // Only these two outcomes can be helped by another folder. Other failures go straight on to
    // the refresh and are reported with their reason.
    if (restored.outcome == Outcome::Occupied || restored.outcome == Outcome::NoFolder) {
        const QString folder = m_prompts.chooseFolder(
            QStringLiteral("Restore to another folder: ") + restored.reason, {});
        if (folder.isEmpty())
            return QStringLiteral("Not restored: ") + restored.reason + QStringLiteral(".");
        // The name keeps its leading slash, so it can be joined to the folder as it is:
        // "/home/u/a.exe" with the folder "/mnt/b" gives "/mnt/b/a.exe".
        const QByteArray name = record->originalPath.mid(record->originalPath.lastIndexOf('/'));
        const QByteArray target = QFile::encodeName(folder) + name;
        restored = m_store.restore(id, target);
        place = readablePath(target);
    }
    refresh();
    if (!restored.restored())
        return QStringLiteral("Not restored: ") + restored.reason + QStringLiteral(".");
    // The local variable `restored` hides the signal of the same name, hence `this->`. The + 1
    // drops the slash, leaving the bare name.
    Q_EMIT this->restored(readablePath(original.mid(original.lastIndexOf('/') + 1)));
    return QStringLiteral("Restored to ") + place +
           QStringLiteral(". The next scan reports it again unless you add it to the ignore "
                          "list.");
}

QString QuarantineList::deleteForever(int row)
{
    const QuarantineRecord *record = item(row);
    if (!record)
        return pickKeptFileFirstText();
    // Copied now, because the answer is put together after refresh() has replaced the record.
    const QString shown = readablePath(record->originalPath);
    if (!m_prompts.askYesNo(title(), QStringLiteral("Delete ") + shown +
                                         QStringLiteral(" for ever? It cannot be restored.")))
        return {};
    const bool removed = m_store.remove(record->id);
    refresh();
    return removed ? QStringLiteral("Deleted for ever: ") + shown
                   : QStringLiteral("Could not delete ") + shown;
}

QString QuarantineList::emptyQuarantine()
{
    if (m_items.isEmpty())
        return QStringLiteral("The quarantine is empty.");
    if (!m_prompts.askYesNo(title(), QStringLiteral("Delete all %1 kept file(s) for ever? They "
                                                    "cannot be restored.")
                                         .arg(m_items.size())))
        return {};
    // The answer gives the store's count, which can differ from the number of rows in the
    // question.
    const int removed = m_store.empty();
    refresh();
    return QStringLiteral("Deleted for ever: %1 file(s).").arg(removed);
}

int QuarantineList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

int QuarantineList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuarantineList::data(const QModelIndex &index, int role) const
{
    const QuarantineRecord *record = item(index.row());
    if (!record || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (index.column()) {
    case PathColumn:
        return readablePath(record->originalPath);
    case DetectionColumn:
        return record->detection;
    case KeptColumn:
        return record->keptAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return {};
    }
}

QVariant QuarantineList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case PathColumn:
        return QStringLiteral("Original location");
    case DetectionColumn:
        return QStringLiteral("Detection");
    case KeptColumn:
        return QStringLiteral("Kept on");
    default:
        return {};
    }
}

} // namespace brindle
