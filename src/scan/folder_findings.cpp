/*
 * Merges the finds of a walk so that each pass counts a known name once. Finds enter one by one
 * through add() or a whole part at a time through addAll(), and byPass() and ofFiles() later split
 * the one ordered list by whether a hit carries pass bits.
 */
#include "scan/folder_findings.h"

#include <bit>

namespace brindle {

void PassHits::add(const PassHit &hit)
{
    if (hit.passes != 0)
        m_nameFinds.append(hit.detection.found);
    keep(hit);
}

void PassHits::keep(const PassHit &hit)
{
    if (hit.passes == 0) {
        if (m_filesGiven.contains(hit.detection.identity()))
            return;
        m_filesGiven.insert(hit.detection.identity());
        m_hits.append(hit);
        return;
    }
    std::uint32_t &given = m_passesGiven[hit.folded];
    // With 0b0011 already given and 0b0110 in the hit, fresh is 0b0100: the hit is kept for pass 2
    // alone.
    const std::uint32_t fresh = hit.passes & ~given;
    if (fresh == 0)
        return;
    given |= fresh;
    PassHit kept = hit;
    kept.passes = fresh;
    m_hits.append(std::move(kept));
}

void PassHits::addAll(const PassHits &other)
{
    if (m_hits.isEmpty() && m_passesGiven.isEmpty() && m_filesGiven.isEmpty()) {
        // Nothing given yet: the other's hits stand as they are.
        *this = other;
        return;
    }
    // keep() and not add(), which would record these names a second time beside the append below.
    for (const PassHit &hit : other.m_hits)
        keep(hit);
    m_nameFinds.append(other.m_nameFinds);
}

QList<QList<FoundName>> PassHits::byPass(qsizetype passCount) const
{
    QList<QList<FoundName>> passes(passCount);
    for (const PassHit &hit : m_hits) {
        // Clearing the lowest set bit each round visits 0b0101 as pass 0, then pass 2.
        for (std::uint32_t bits = hit.passes; bits != 0; bits &= bits - 1) {
            const int pass = std::countr_zero(bits);
            if (pass < passCount)
                passes[pass].append(hit.detection.found);
        }
    }
    return passes;
}

QList<Detection> PassHits::ofFiles() const
{
    QList<Detection> found;
    for (const PassHit &hit : m_hits) {
        if (hit.passes == 0)
            found.append(hit.detection);
    }
    return found;
}

} // namespace brindle
