#include "firewall/blacklist.h"

namespace brindle {

void Blacklist::setEntries(QStringList entries)
{
    m_entries = std::move(entries);
    m_positions.clear();
    m_positions.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_positions[trimmedEntry(m_entries.at(i))].append(i);
}

void Blacklist::clear()
{
    m_entries.clear();
    m_positions.clear();
}

QList<qsizetype> Blacklist::positionsOf(const QString &address) const
{
    return m_positions.value(address);
}

QString Blacklist::trimmedEntry(const QString &entry)
{
    qsizetype first = 0;
    qsizetype end = entry.size();
    while (first < end && entry.at(first) == u' ')
        ++first;
    while (end > first && entry.at(end - 1) == u' ')
        --end;
    return entry.sliced(first, end - first);
}

} // namespace brindle
