#pragma once

#include "definitions/problem_detail.h"
#include "scan/location_findings.h"
#include "signatures/content_signature.h"

#include <QMetaType>

namespace brindle {

// How a file came to be detected: by its bare name standing in the
// definition list, or by the hash of its content standing in a hash list.
enum class DetectionMethod { ByName, ByContent };

// One detected file as the scan reports it: the name as shown and as the file
// system spells it, the full path it was first found at, what the definitions
// say about it and how it was detected. A report row, a line of brindle-scan
// and a notification are all made from one of these.
struct Detection {
    FoundName found;
    ProblemDetail problem;
    DetectionMethod method = DetectionMethod::ByName;
    ContentSignature content = {}; // what the content matched, for a detection by content

    const QString &fileName() const { return found.name; }
    // Whether two detections ask the same of the removal: the same name
    // (exactly, letter case and all) found the same way, and by content the
    // same hash.
    bool isSameProblem(const Detection &other) const
    {
        if (found.name != other.found.name || method != other.method)
            return false;
        return method == DetectionMethod::ByName ||
               (content.kind == other.content.kind && content.digest == other.content.digest &&
                content.size == other.content.size);
    }
};

} // namespace brindle

Q_DECLARE_METATYPE(brindle::Detection)
