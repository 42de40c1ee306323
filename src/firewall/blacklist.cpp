#include "firewall/blacklist.h"

namespace brindle {

void Blacklist::setEntries(QStringList entries)
{
    m_entries = std::move(entries);
    m_notUnderstood = 0;
    QList<std::optional<AddressRange>> ranges;
    ranges.reserve(m_entries.size());
    for (const QString &entry : std::as_const(m_entries)) {
        const QStringView trimmed = trimmedEntry(entry);
        ranges.append(AddressRange::fromEntry(trimmed));
        if (!ranges.constLast() && !trimmed.isEmpty())
            ++m_notUnderstood;
    }
    m_index.build(ranges);
}

void Blacklist::clear()
{
    m_entries.clear();
    m_index.clear();
    m_notUnderstood = 0;
}

QStringView Blacklist::trimmedEntry(const QString &entry)
{
    qsizetype first = 0;
    qsizetype end = entry.size();
    while (first < end && entry.at(first) == u' ')
        ++first;
    while (end > first && entry.at(end - 1) == u' ')
        --end;
    return QStringView(entry).sliced(first, end - first);
}

} // namespace brindle
