#pragma once

#include <QByteArray>
#include <QString>

namespace brindle {

// What the guard made of one open it was asked about.
struct OpenJudgement {
    enum class Kind {
        Clean,    // judged, nothing found: it may be remembered until it changes
        Detected, // a detector or the name list found it: the open is denied
        Unjudged, // let through without a look, or it could not be told: not remembered
    };
    Kind kind = Kind::Unjudged;
    QByteArray path;     // as the kernel names the open file (empty unless looked at)
    QString problemName; // what was found, for a detected file
};

} // namespace brindle
