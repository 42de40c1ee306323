#include "scan/detection_list.h"

#include "scan/ignore_rule.h"

namespace brindle {

QString DetectionList::neverReported()
{
    return QStringLiteral("NeroCheck.exe");
}

QString DetectionList::contentKey(const QString &name, const ContentSignature &signature)
{
    return name.toCaseFolded() + QChar(0) + QString::number(int(signature.kind)) + QChar(0) +
           signature.digestHex() + QChar(0) + QString::number(signature.size);
}

void DetectionList::clear()
{
    m_entries.clear();
    m_folded.clear();
    m_contentKeys.clear();
}

bool DetectionList::contains(const QString &name) const
{
    return m_folded.contains(name.toCaseFolded());
}

QStringList DetectionList::names() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names.append(entry.found.name);
    return names;
}

bool DetectionList::appendIfNew(const FoundName &found)
{
    const QString folded = found.name.toCaseFolded();
    if (m_folded.contains(folded))
        return false;
    m_folded.insert(folded);
    m_entries.append(Entry{found});
    return true;
}

bool DetectionList::appendIfNew(const ContentFind &find)
{
    const QString key = contentKey(find.found.name, find.signature);
    if (m_contentKeys.contains(key))
        return false;
    m_contentKeys.insert(key);
    m_entries.append(Entry{find.found, DetectionMethod::ByContent, find.signature});
    return true;
}

void DetectionList::append(const FoundName &found)
{
    m_folded.insert(found.name.toCaseFolded());
    m_entries.append(Entry{found});
}

bool DetectionList::removeFirst(const QString &name)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (entry.method == DetectionMethod::ByName &&
            entry.found.name.compare(name, Qt::CaseInsensitive) == 0) {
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
    for (const ContentFind &find : findings.content)
        appendIfNew(find);
}

int DetectionList::removeIgnored(const QStringList &ignoreEntries)
{
    int removed = 0;
    for (const QString &ignored : ignoreEntries) {
        removed += int(m_entries.removeIf([&ignored](const Entry &entry) {
            return IgnoreRule::matches(ignored, entry.found.name);
        }));
    }
    if (removed > 0)
        rebuildIndex();
    return removed;
}

void DetectionList::rebuildIndex()
{
    m_folded.clear();
    m_contentKeys.clear();
    for (const Entry &entry : m_entries) {
        if (entry.method == DetectionMethod::ByName)
            m_folded.insert(entry.found.name.toCaseFolded());
        else
            m_contentKeys.insert(contentKey(entry.found.name, entry.content));
    }
}

} // namespace brindle
