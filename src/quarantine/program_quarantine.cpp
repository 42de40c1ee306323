/*
 * Turns the two quarantine settings into bounds and opens the program folder's store with them. A
 * setting that gives no positive number leaves the default of Bounds in place.
 */
#include "quarantine/program_quarantine.h"

#include "core/settings_schema.h"
#include "core/settings_store.h"

namespace brindle {

QuarantineStore::Bounds quarantineBoundsOf(const SettingsStore &settings)
{
    QuarantineStore::Bounds bounds;
    bool isNumber = false;
    const int days = settings.read(settings_schema::quarantineDays)
                         .value_or(QString())
                         .trimmed()
                         .toInt(&isNumber);
    // Absent, empty or out-of-range text clears isNumber, so maxAgeDays is set only from a whole
    // number above zero.
    if (isNumber && days > 0)
        bounds.maxAgeDays = days;
    // The size the user chose, in megabytes; the share of the disk still
    // bounds it.
    const qint64 megabytes = settings.read(settings_schema::quarantineMegabytes)
                                 .value_or(QString())
                                 .trimmed()
                                 .toLongLong(&isNumber);
    // isNumber was set afresh by toLongLong, so a bad day count does not affect the size. A
    // setting of 5 gives 5242880 bytes.
    if (isNumber && megabytes > 0)
        bounds.maxBytes = megabytes * 1024 * 1024;
    return bounds;
}

std::unique_ptr<QuarantineStore> openProgramQuarantine(const SettingsStore &settings,
                                                       const QDateTime &now)
{
    auto store = std::make_unique<QuarantineStore>(settings.programFolder() + u'/' +
                                                       QuarantineStore::folderName(),
                                                   quarantineBoundsOf(settings));
    store->open(now);
    return store;
}

} // namespace brindle
