#pragma once

#include "platform/directory_walker.h"
#include "scan/detection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace brindle {

// A detection a walk found, with what the scan's passes make of it: a known
// name found by the passes whose pattern it matched (bit k for the k-th pass
// of the table) and its case-folded name; anything else a detector found of
// a file counts for no pass (passes 0).
struct PassHit {
    Detection detection;
    QString folded;
    std::uint32_t passes = 0;
};

// The detections of a part of a walk, in the walk's order. Each pass keeps
// the first find of a known name only: a name found again counts only for
// the passes it did not count for yet. Any other detection is kept once (by
// its identity: a file's). Joined in the walk's order, the hits of the parts
// give the hits of the whole.
class PassHits {
public:
    void add(const PassHit &hit);
    void addAll(const PassHits &other);
    bool isEmpty() const { return m_hits.isEmpty(); }
    const QList<PassHit> &hits() const { return m_hits; }
    // Each pass's names, in order, for a table of `passCount` passes.
    QList<QList<FoundName>> byPass(qsizetype passCount) const;
    // What the detectors found of the files, in order.
    QList<Detection> ofFiles() const;
    // Every find of a known name, also those no pass counts, in order.
    const QList<FoundName> &knownNameFinds() const { return m_nameFinds; }

private:
    void keep(const PassHit &hit);

    QList<PassHit> m_hits;
    QList<FoundName> m_nameFinds;
    QHash<QString, std::uint32_t> m_passesGiven; // by folded name
    QSet<DetectionIdentity> m_filesGiven;
};

// What a location scan keeps of a folder in the memory of its repeated
// scans: the detections among the folder's own entries (known names and what
// the detectors found of its files), and those of its whole subtree. An
// unchanged folder gives them back without being matched again, an
// unchanged subtree without being entered. What each file's content gave is
// kept by the walk memory itself, beside the file (FileLook), so that a
// folder read again reads only the files that changed.
class FolderFindings final : public WalkSummary {
public:
    PassHits own;
    PassHits subtree;
};

} // namespace brindle
