#pragma once

#include <QStringList>

namespace brindle {

// The users online as the chat window lists them: sorted alphabetically
// without regard to case, a name listed as often as it was added. The list is
// bounded so that a server announcing names without end cannot exhaust memory;
// names beyond the bound are not listed.
class UserList {
public:
    static constexpr qsizetype kMaxEntries = 5000;

    const QStringList &entries() const { return m_entries; }

    void clear() { m_entries.clear(); }
    // Replaces the list with these names (the first kMaxEntries of them).
    void replace(const QStringList &names);
    // Adds the name at its sorted place, after any equal names; false when full.
    bool add(const QString &name);
    // Removes the first entry equal to name ignoring case; false when none is.
    bool remove(const QString &name);

private:
    QStringList m_entries;
};

} // namespace brindle
