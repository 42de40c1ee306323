#pragma once

#include "scan/detector.h"

#include <functional>

namespace brindle {

class DefinitionTable;

// Detection by name: a walked entry whose bare name stands in the definition
// list. The scan's passes decide which names count (the pattern table, the
// temp folder's listing); this detector gives such a name its words, from the
// definitions table, and has the removal look for the name on every drive.
class NameDetector final : public Detector {
public:
    // Where the words come from: the definitions table as it stands when a
    // detection is reported (none: every field reads "Unknown").
    using TableSource = std::function<const DefinitionTable &()>;
    explicit NameDetector(TableSource table = {}) : m_table(std::move(table)) {}

    // The known names are the scan's own data (DefinitionIndex, with its
    // serial): no file is read.
    quint64 serial() const override { return 0; }
    bool readsFiles() const override { return false; }
    Detection detectionOf(const FoundName &found, quint32 finding, quint64 size) const override;
    ProblemDetail words(const Detection &detection) const override;
    InstanceRule instanceRule(const Detection &detection) const override;

private:
    TableSource m_table;
};

} // namespace brindle
