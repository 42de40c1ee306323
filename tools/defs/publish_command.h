#pragma once

#include <QStringList>

namespace brindle {

// brindle-defs publish FOLDER --secret-key FILE: writes FOLDER/SetManifest.txt
// and its minisign signature FOLDER/SetManifest.txt.minisig for a folder laid
// out as the program folder. The set is the three databases, ServerIP.txt
// and every file of "signatures" (and its folders; hidden names passed
// over), whichever of them are there. The serial is one more than the
// folder's manifest had (1 for a first set), the time now. The secret key is
// a minisign key file made without a password (`minisign -G -W`). Gives the
// exit code.
int publishSet(const QStringList &arguments);

} // namespace brindle
