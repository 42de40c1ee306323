#include "livehelp/user_list.h"

#include "livehelp/chat_lines.h"

#include <algorithm>

namespace brindle {

namespace {

bool listedBefore(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

void UserList::replace(const QStringList &names)
{
    m_entries = names.first(std::min(names.size(), kMaxEntries));
    std::stable_sort(m_entries.begin(), m_entries.end(), listedBefore);
}

bool UserList::add(const QString &name)
{
    if (m_entries.size() >= kMaxEntries)
        return false;
    const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), name, listedBefore);
    m_entries.insert(place, name);
    return true;
}

bool UserList::remove(const QString &name)
{
    return chat_lines::removeListEntry(m_entries, name);
}

} // namespace brindle
