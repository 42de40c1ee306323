#pragma once

#include "results/scan_record.h"

#include <QByteArray>
#include <QList>

namespace brindle {

// brindle-scan --history: the history of scans, oldest first.
// Rows: one tab-separated row per scan (start, kind, files looked at,
// detections, ignored, removed, seconds, locations joined by "; "), then one
// row per listed detection, its first column empty (path, problem name, how
// it was found); control characters shown as "?", as in every row.
QByteArray historyRows(const QList<ScanRecord> &records);
// JSON Lines: one record per line, exactly as the history keeps it.
QByteArray historyJson(const QList<ScanRecord> &records);

} // namespace brindle
