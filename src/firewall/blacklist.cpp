#include "firewall/blacklist.h"

namespace brindle {

void Blacklist::setEntries(QStringList entries)
{
    m_entries = std::move(entries);
    m_firstPosition.clear();
    m_firstPosition.reserve(m_entries.size());
    m_nextPosition.fill(-1, m_entries.size());
    // Walked from the end, so that each new first position links to the one after it.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const QString key = trimmedEntry(m_entries.at(i));
        auto first = m_firstPosition.find(key);
        if (first == m_firstPosition.end())
            first = m_firstPosition.insert(key, -1);
        m_nextPosition[i] = first.value();
        first.value() = i;
    }
}

void Blacklist::clear()
{
    m_entries.clear();
    m_firstPosition.clear();
    m_nextPosition.clear();
}

QList<qsizetype> Blacklist::positionsOf(const QString &address) const
{
    QList<qsizetype> positions;
    for (qsizetype at = m_firstPosition.value(address, -1); at >= 0; at = m_nextPosition.at(at))
        positions.append(at);
    return positions;
}

QString Blacklist::trimmedEntry(const QString &entry)
{
    qsizetype first = 0;
    qsizetype end = entry.size();
    while (first < end && entry.at(first) == u' ')
        ++first;
    while (end > first && entry.at(end - 1) == u' ')
        --end;
    if (first == 0 && end == entry.size())
        return entry; // shares the entry's text
    return entry.sliced(first, end - first);
}

} // namespace brindle
