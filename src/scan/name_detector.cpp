/*
 * Builds a detection from a name alone, looks its words up by that name when asked, and hands the
 * name's bytes on as the rule for finding its instances.
 */
#include "scan/name_detector.h"

#include "definitions/definition_table.h"

#include <QFile>

namespace brindle {

Detection NameDetector::detectionOf(const FoundName &found, quint32 finding, quint64 size) const
{
    Q_UNUSED(finding);
    Q_UNUSED(size);
    return Detection{found, {}, NameMatch{}, {}};
}

ProblemDetail NameDetector::words(const Detection &detection) const
{
    static const DefinitionTable noDefinitions;
    ProblemDetail detail = (m_table ? m_table() : noDefinitions).detailFor(detection.found.name);
    detail.fileName = detection.found.name;
    return detail;
}

InstanceRule NameDetector::instanceRule(const Detection &detection) const
{
    // The raw bytes come first, since a decoded name need not encode back to the same bytes.
    const FoundName &found = detection.found;
    return NameInstances{found.rawName.isEmpty() ? QFile::encodeName(found.name) : found.rawName};
}

} // namespace brindle
