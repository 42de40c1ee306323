#pragma once

#include <QByteArray>
#include <QString>

namespace brindle {

// A detected file name: as shown (decoded) and as the file system spells it,
// with the full path of the file it was first found as (empty where no file
// stands behind the name, as for the end marker of a location-schedule scan).
struct FoundName {
    QString name;
    QByteArray rawName;
    QByteArray rawPath;
    friend bool operator==(const FoundName &, const FoundName &) = default;
};

} // namespace brindle
