#pragma once

#include <QByteArray>
#include <QList>

namespace brindle {

class SettingsStore;

namespace never_scanned {

// The folders no scan, agent pass or removal search of the program folder's
// settings enters: those the user listed, and always the quarantine's, whose
// kept files are no one's to find.
QList<QByteArray> folders(const SettingsStore &settings);

} // namespace never_scanned

} // namespace brindle
