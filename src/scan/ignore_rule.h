#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// When an ignore entry keeps a detected name out of a scan's results: the two
// texts are equal over their whole length, letter case aside. No wildcards,
// no part of a name, and blanks count like any other character. The scans'
// filter and the ignore window both go by this one rule.
class IgnoreRule {
public:
    static bool matches(const QString &ignoreEntry, const QString &detectedName);
    static bool matchesAny(const QStringList &ignoreEntries, const QString &detectedName);
};

} // namespace brindle
