#pragma once

#include <QtGlobal>

namespace brindle {

// What brindle-scan's exit status is made of: what it found, and everything
// that kept part of what it was asked to scan from being checked. Each count
// of what was not checked feeds the one rule below.
struct ScanCounts {
    qsizetype detections = 0;
    bool refused = false;         // autoscan is engaged: nothing was searched
    qsizetype locationErrors = 0; // paths given that are missing or not scannable
    qint64 unreadableFolders = 0; // folders of the locations that could not be read
    qint64 filesNotChecked = 0;   // files that kept changing while they were read

    // Whether some of what was asked for went unchecked.
    bool partlyUnchecked() const
    {
        return refused || locationErrors > 0 || unreadableFolders > 0 || filesNotChecked > 0;
    }
};

// clamscan's convention: 1 when something was found, else 2 when part of the
// scan could not be done (a clean answer would then be a false one), else 0.
// A refused scan searched nothing: 2 even in that case.
int exitStatusFor(const ScanCounts &counts);

} // namespace brindle
