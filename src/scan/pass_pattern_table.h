#pragma once

#include "scan/wildcard_pattern.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace brindle {

// One pass of a location scan: the file-name pattern searched for and the
// type the progress window shows while it runs.
struct PassPattern {
    QString pattern;
    QString typeText;
};

// The eleven passes of every location scan, in their order.
const QList<PassPattern> &passPatternTable();

// Tells, for a raw file name, which passes of a table it matches, as a bit
// set (bit k for the k-th pass), so that one walk serves every pass. Patterns
// of the form "*literal*" with a plain ASCII literal are tested together on
// the bytes in one pass over the name, without allocating; any other pattern
// through WildcardPattern.
class PassMatcher {
public:
    explicit PassMatcher(const QList<PassPattern> &table = passPatternTable());
    std::uint32_t match(QByteArrayView rawName) const;
    qsizetype passCount() const { return m_patterns.size(); }

private:
    std::uint32_t matchLiterals(QByteArrayView rawName) const;

    QList<WildcardPattern> m_patterns;
    // For every byte, the passes whose literal starts with it in either case.
    std::array<std::uint32_t, 256> m_passesStartingWith{};
    QList<QByteArray> m_lowerLiterals; // by pass; empty for the other passes
    QList<int> m_otherPasses;
};

} // namespace brindle
