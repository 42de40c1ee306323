#pragma once

#include <QStringList>

namespace brindle {

// The file names of the report rows the user has ticked, in the order ticked.
// The same name may stand twice when two rows of that name are ticked.
class CheckedProblemList {
public:
    void rowChecked(const QString &fileName) { m_names.append(fileName); }
    // Removes the first entry equal to the name (exact, case-sensitive); an
    // unknown name changes nothing.
    void rowUnchecked(const QString &fileName) { m_names.removeOne(fileName); }
    void clear() { m_names.clear(); }
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
};

} // namespace brindle
