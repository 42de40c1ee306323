#pragma once

#include "quarantine/quarantine_store.h"

#include <QDateTime>

#include <memory>

namespace brindle {

class SettingsStore;

// The bounds a program folder's settings give its quarantine: the days of
// "QuarantineDays.txt" (30 when absent or not a positive number) and
// "QuarantineSize.txt" (megabytes; 5 GB when absent).
QuarantineStore::Bounds quarantineBoundsOf(const SettingsStore &settings);

// The quarantine of a program folder, with the bounds of its settings, opened
// (which also removes what is older than its days). The program, the scanner
// and brindle-quarantine all open it so, so that none removes an item
// another keeps. One that cannot be opened takes nothing (see errorString()).
std::unique_ptr<QuarantineStore>
openProgramQuarantine(const SettingsStore &settings,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace brindle
