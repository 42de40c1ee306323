#include "scan/detection_list.h"

#include "scan/ignore_rule.h"

#include <QHash>

namespace brindle {

QString DetectionList::neverReported()
{
    return QStringLiteral("NeroCheck.exe");
}

Detection DetectionList::knownName(const FoundName &found) const
{
    return Detection{found, {}, NameMatch{}, m_nameDetector};
}

bool DetectionList::isKnownName(const Detection &detection)
{
    return std::holds_alternative<NameMatch>(detection.evidence);
}

void DetectionList::clear()
{
    m_entries.clear();
    m_folded.clear();
    m_detected.clear();
}

bool DetectionList::contains(const QString &name) const
{
    return m_folded.contains(name.toCaseFolded());
}

QStringList DetectionList::names() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Detection &entry : m_entries)
        names.append(entry.found.name);
    return names;
}

bool DetectionList::appendIfNew(const FoundName &found)
{
    const QString folded = found.name.toCaseFolded();
    if (m_folded.contains(folded))
        return false;
    m_folded.insert(folded);
    m_entries.append(knownName(found));
    return true;
}

bool DetectionList::appendIfNew(const Detection &detection)
{
    const DetectionIdentity identity = detection.identity();
    if (m_detected.contains(identity))
        return false;
    m_detected.insert(identity);
    m_entries.append(detection);
    return true;
}

void DetectionList::append(const FoundName &found)
{
    m_folded.insert(found.name.toCaseFolded());
    m_entries.append(knownName(found));
}

bool DetectionList::removeFirst(const QString &name)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Detection &entry = m_entries.at(i);
        if (isKnownName(entry) && entry.found.name.compare(name, Qt::CaseInsensitive) == 0) {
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
    for (const Detection &detection : findings.files)
        appendIfNew(detection);
    addOtherFinds(findings.knownNameFinds);
}

void DetectionList::addOtherFinds(const QList<FoundName> &finds)
{
    if (finds.isEmpty())
        return;
    // A path is one file, of one name: listed once, whichever entry has it.
    QHash<QString, Detection *> byName;
    QSet<QByteArray> listed;
    for (Detection &entry : m_entries) {
        if (!isKnownName(entry))
            continue;
        byName.insert(entry.found.name.toCaseFolded(), &entry);
        listed.insert(entry.found.rawPath);
        for (const FoundName &other : entry.alsoFound)
            listed.insert(other.rawPath);
    }
    for (const FoundName &found : finds) {
        Detection *entry = byName.value(found.name.toCaseFolded());
        if (!entry || listed.contains(found.rawPath))
            continue;
        listed.insert(found.rawPath);
        entry->alsoFound.append(found);
    }
}

int DetectionList::removeIgnored(const QStringList &ignoreEntries)
{
    int removed = 0;
    for (const QString &ignored : ignoreEntries) {
        removed += int(m_entries.removeIf([&ignored](const Detection &entry) {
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
    m_detected.clear();
    for (const Detection &entry : m_entries) {
        if (isKnownName(entry))
            m_folded.insert(entry.found.name.toCaseFolded());
        else
            m_detected.insert(entry.identity());
    }
}

} // namespace brindle
