/*
 * Ranks a refused scan first, then any finding, then an incomplete scan.
 */
#include "exit_status.h"

namespace brindle {

int exitStatusFor(const ScanCounts &counts)
{
    if (counts.refused)
        return 2;
    if (counts.detections > 0)
        return 1;
    return counts.partlyUnchecked() ? 2 : 0;
}

} // namespace brindle
