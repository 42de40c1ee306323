#pragma once

#include "definitions/problem_detail.h"
#include "scan/location_findings.h"

#include <QMetaType>

namespace brindle {

// How a file came to be detected. Today by its bare name standing in the
// definition list; detection by the hash of its content is to join it.
enum class DetectionMethod { ByName };

// One detected file as the scan reports it: the name as shown and as the file
// system spells it, the full path it was first found at, what the definitions
// say about it and how it was detected. A report row, a line of brindle-scan
// and a notification are all made from one of these.
struct Detection {
    FoundName found;
    ProblemDetail problem;
    DetectionMethod method = DetectionMethod::ByName;

    const QString &fileName() const { return found.name; }
};

} // namespace brindle

Q_DECLARE_METATYPE(brindle::Detection)
