#pragma once

#include <QString>

namespace brindle {

// Whether a wineserver serves a Wine prefix right now. While one does, it
// holds the prefix's registry in memory and writes it back to the hive files
// from time to time, so a change made to those files would be undone or lost.
class WineServerProbe {
public:
    static bool serves(const QString &prefixFolder);

private:
    // The server's folder name for a prefix: "server-<device>-<inode>" in hex.
    static QString serverFolderName(const QString &prefixFolder);
    // A server holds a write lock on "lock" in its folder while it runs.
    static bool lockHeld(const QString &lockPath);
    // A wineserver process working in a folder of that name.
    static bool processWorksIn(const QString &serverFolderName);
};

} // namespace brindle
