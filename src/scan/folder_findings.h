#pragma once

#include "platform/directory_walker.h"
#include "scan/detection.h"
#include "scan/location_findings.h"
#include "signatures/signature_index.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace brindle {

// A detection a walk found: as found and its case-folded name; found by its
// name, the passes it counts for (bit k for the k-th pass of the table), or
// found by its content, the place of the signature it matched in the index
// and the file's size.
struct PassHit {
    FoundName found;
    QString folded;
    std::uint32_t passes = 0;
    DetectionMethod method = DetectionMethod::ByName;
    SignatureId signature = 0;
    quint64 size = 0;
};

// The detections of a part of a walk, in the walk's order. By name, each
// pass keeps the first find of a name only: a name found again counts only
// for the passes it did not count for yet. By content, the first find of a
// name with a signature is kept. Joined in the walk's order, the hits of the
// parts give the hits of the whole.
class PassHits {
public:
    void add(const PassHit &hit);
    void addAll(const PassHits &other);
    bool isEmpty() const { return m_hits.isEmpty(); }
    const QList<PassHit> &hits() const { return m_hits; }
    // Each pass's names, in order, for a table of `passCount` passes.
    QList<QList<FoundName>> byPass(qsizetype passCount) const;
    // What the contents matched, in order.
    QList<const PassHit *> byContent() const;

private:
    QList<PassHit> m_hits;
    QHash<QString, std::uint32_t> m_passesGiven; // by folded name
    QSet<QString> m_contentGiven;                // folded name and signature
};

// What a location scan keeps of a folder in the memory of its repeated
// scans: the detections among the folder's own entries (known names and what
// their contents matched), and those of its whole subtree. An unchanged
// folder gives them back without being matched again, an unchanged subtree
// without being entered. What each file's content gave is kept by the walk
// memory itself, beside the file (FileLook), so that a folder read again
// reads only the files that changed.
class FolderFindings final : public WalkSummary {
public:
    PassHits own;
    PassHits subtree;
};

} // namespace brindle
