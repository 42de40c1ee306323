#pragma once

#include "platform/directory_walker.h"
#include "scan/location_findings.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

namespace brindle {

// A known name that a walk found: as found, its case-folded form, and the
// passes it counts for (bit k for the k-th pass of the table).
struct PassHit {
    FoundName found;
    QString folded;
    std::uint32_t passes = 0;
};

// The known names of a part of a walk, in the walk's order, each pass keeping
// the first find of a name only: a name found again counts only for the passes
// it did not count for yet. Joined in the walk's order, the hits of the parts
// give the hits of the whole.
class PassHits {
public:
    void add(const PassHit &hit);
    void addAll(const PassHits &other);
    bool isEmpty() const { return m_hits.isEmpty(); }
    const QList<PassHit> &hits() const { return m_hits; }
    // Each pass's names, in order, for a table of `passCount` passes.
    QList<QList<FoundName>> byPass(qsizetype passCount) const;

private:
    QList<PassHit> m_hits;
    QHash<QString, std::uint32_t> m_passesGiven; // by folded name
};

// What a location scan keeps of a folder in the memory of its repeated
// scans: the known names among the folder's own entries, and those of its
// whole subtree. An unchanged folder gives them back without being matched
// again, an unchanged subtree without being entered.
//
// This is the place for what else a scan learns of a folder's files and
// wants to keep while they do not change, such as what their contents gave
// (the visitor is handed a folder's summary again when the folder is read
// afresh, to reuse what still holds for the files that stayed).
class FolderFindings final : public WalkSummary {
public:
    PassHits own;
    PassHits subtree;
};

} // namespace brindle
