#include "scan/detection_list.h"

#include "scan/ignore_rule.h"

namespace brindle {

QString DetectionList::neverReported()
{
    return QStringLiteral("NeroCheck.exe");
}

void DetectionList::clear()
{
    m_entries.clear();
    m_folded.clear();
}

bool DetectionList::contains(const QString &name) const
{
    return m_folded.contains(name.toCaseFolded());
}

QStringList DetectionList::names() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const FoundName &entry : m_entries)
        names.append(entry.name);
    return names;
}

bool DetectionList::appendIfNew(const FoundName &found)
{
    const QString folded = found.name.toCaseFolded();
    if (m_folded.contains(folded))
        return false;
    m_folded.insert(folded);
    m_entries.append(found);
    return true;
}

void DetectionList::append(const FoundName &found)
{
    m_folded.insert(found.name.toCaseFolded());
    m_entries.append(found);
}

bool DetectionList::removeFirst(const QString &name)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            m_entries.removeAt(i);
            rebuildIndex();
            return true;
        }
    }
    return false;
}

void DetectionList::takeIn(const LocationFindings &findings)
{
    for (const QList<FoundName> &pass : findings.passes) {
        for (const FoundName &found : pass)
            appendIfNew(found);
        for (const FoundName &found : findings.tempListing)
            appendIfNew(found);
        if (contains(neverReported()))
            removeFirst(neverReported());
    }
}

int DetectionList::removeIgnored(const QStringList &ignoreEntries)
{
    int removed = 0;
    for (const QString &ignored : ignoreEntries) {
        removed += int(m_entries.removeIf([&ignored](const FoundName &entry) {
            return IgnoreRule::matches(ignored, entry.name);
        }));
    }
    if (removed > 0)
        rebuildIndex();
    return removed;
}

void DetectionList::rebuildIndex()
{
    m_folded.clear();
    for (const FoundName &entry : m_entries)
        m_folded.insert(entry.name.toCaseFolded());
}

} // namespace brindle
