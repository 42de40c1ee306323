#pragma once

#include "firewall/address_range_index.h"
#include "platform/ip_address.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// One blacklist: its entries in file order, exactly as read, and an index of
// the addresses and ranges they name, so that a poll finds the entries that
// hold an address without going through the whole list. An entry names an
// address or a range once its surrounding blanks are removed (see
// AddressRange); any other entry is kept and counted all the same, and
// matches nothing.
class Blacklist {
public:
    void setEntries(QStringList entries);
    void clear();

    qsizetype size() const { return m_entries.size(); }
    const QString &entry(qsizetype index) const { return m_entries.at(index); }
    const QStringList &entries() const { return m_entries; }
    // How many entries name neither an address nor a range. Blank entries
    // (nothing but blanks, or nothing at all) are not counted: they hold no
    // attempt at an address.
    qsizetype notUnderstoodCount() const { return m_notUnderstood; }

    // The positions, in list order, of the entries that hold the address;
    // empty when there are none.
    QList<qsizetype> positionsOf(const IpAddress &address) const
    {
        return m_index.positionsHolding(address);
    }

    // Each distinct address or range the entries name, once.
    QList<AddressRange> ranges() const { return m_index.ranges(); }

    // Leading and trailing blanks (spaces) removed; nothing else.
    static QStringView trimmedEntry(const QString &entry);

private:
    QStringList m_entries;
    AddressRangeIndex m_index;
    qsizetype m_notUnderstood = 0;
};

} // namespace brindle
