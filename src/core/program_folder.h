#pragma once

#include <QString>

namespace brindle {

// Where a copy of the program keeps everything: its settings, databases,
// lists and cues. The program and the command-line tools decide it the same
// way, here.
//
// A program folder beside the executable (the build's `build/program/`, or a
// copy unpacked in one folder) is used as it is. An installed copy has its
// executables in a system folder that a user cannot write; it uses a folder
// of the user's own, filled at first use from the read-only default
// installation.
class ProgramFolder {
public:
    struct Places {
        QString executableFolder;    // the folder of the running executable
        QString defaultInstallation; // the read-only default files of an installed copy
        QString perUserFolder;       // the user's own program folder of an installed copy
    };

    struct Choice {
        QString folder; // empty when there is none
        QString error;  // why there is none, for the user
        bool ok() const { return !folder.isEmpty(); }
    };

    // The places of a copy whose executable lies in `executableFolder`: the
    // default installation where the install layout puts it relative to the
    // executables, and `$XDG_DATA_HOME/brindle` for the user's own folder.
    static Places standardPlaces(const QString &executableFolder);

    // The program folder to use, the user's own one created or completed from
    // the default installation when that is the one. Files the user's folder
    // already holds are never replaced.
    static Choice choose(const Places &places);

    // The file whose presence makes a folder a program folder.
    static QString markerFileName();
};

} // namespace brindle
