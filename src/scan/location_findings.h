#pragma once

#include "scan/detection.h"
#include "scan/found_name.h"

#include <QList>

namespace brindle {

// What one walk of a location found: for each pass of the table, the
// distinct names the DefinitionList knows (first spelling kept) in the order
// the pass's own search would have found them; the known names of the temp
// folder's listing; and what the detectors that read files found, in the
// walk's order, each file once. Only detections are kept, never the files
// found.
struct LocationFindings {
    QList<QList<FoundName>> passes;
    QList<FoundName> tempListing;
    QList<Detection> files;
    // Every find of a known name in the location and the temp folder, in
    // the walk's order, also the later finds of a name the passes list once.
    QList<FoundName> knownNameFinds;
    bool stopped = false;
};

} // namespace brindle
