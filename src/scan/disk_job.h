#pragma once

#include <QMetaType>

namespace brindle {

// The jobs that walk the disks. Only one runs at a time: they share the scan's
// working state, and two walks at once would only slow each other down.
//  - ManualScan: "Start Scan", every location of the scan list; the report is
//    rebuilt.
//  - ScheduledScan: the same scan, started by the scan schedule's countdown.
//  - FileScheduleScan: the countdown of "ScanTime.txt" searches the default
//    location and keeps only its detection list.
//  - AgentPass: one Active Agent pass over the default location; its
//    detections are added to the report.
//  - RemovalSearch: the search of every drive for the ticked names.
enum class DiskJob { ManualScan, ScheduledScan, FileScheduleScan, AgentPass, RemovalSearch };

// The two jobs that run the manual scan over the scan list.
inline bool isManualScan(DiskJob job)
{
    return job == DiskJob::ManualScan || job == DiskJob::ScheduledScan;
}

} // namespace brindle

Q_DECLARE_METATYPE(brindle::DiskJob)
