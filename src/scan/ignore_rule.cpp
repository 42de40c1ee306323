#include "scan/ignore_rule.h"

namespace brindle {

bool IgnoreRule::matches(const QString &ignoreEntry, const QString &detectedName)
{
    return ignoreEntry.compare(detectedName, Qt::CaseInsensitive) == 0;
}

bool IgnoreRule::matchesAny(const QStringList &ignoreEntries, const QString &detectedName)
{
    for (const QString &entry : ignoreEntries) {
        if (matches(entry, detectedName))
            return true;
    }
    return false;
}

} // namespace brindle
