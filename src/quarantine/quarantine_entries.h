#pragma once

namespace brindle::quarantine_entries {

// The names of one item's files in the quarantine folder: ID + one of these.
inline constexpr char kRecord[] = ".record";
inline constexpr char kRecordNext[] = ".record-next"; // a record being replaced
inline constexpr char kKept[] = ".kept";
inline constexpr char kRaw[] = ".raw";              // moved in, not yet transformed
inline constexpr char kPartial[] = ".kept-partial"; // the kept copy being written

} // namespace brindle::quarantine_entries
