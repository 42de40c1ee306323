#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// One blacklist: its entries in file order, exactly as read, and an index
// from each entry with its surrounding blanks removed to where it stands, so
// that a poll finds the entries equal to an address without going through
// the whole list.
class Blacklist {
public:
    void setEntries(QStringList entries);
    void clear();

    qsizetype size() const { return m_entries.size(); }
    const QString &entry(qsizetype index) const { return m_entries.at(index); }
    const QStringList &entries() const { return m_entries; }

    // The positions, in list order, of the entries that equal the address
    // once trimmed; empty when there are none.
    QList<qsizetype> positionsOf(const QString &address) const;

    // Leading and trailing blanks (spaces) removed; nothing else.
    static QString trimmedEntry(const QString &entry);

private:
    QStringList m_entries;
    // The first position of each trimmed entry, and for every position the
    // next one holding the same trimmed entry (-1 at the end of the chain):
    // one allocation per list rather than one per distinct entry.
    QHash<QString, qsizetype> m_firstPosition;
    QList<qsizetype> m_nextPosition;
};

} // namespace brindle
