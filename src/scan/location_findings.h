#pragma once

#include <QByteArray>
#include <QList>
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

// What one walk of a location found that the DefinitionList knows: for each
// pass of the table, the distinct names (first spelling kept) in the order the
// pass's own search would have found them; and the known names of the temp
// folder's listing. Only detections are kept, never the files found.
struct LocationFindings {
    QList<QList<FoundName>> passes;
    QList<FoundName> tempListing;
    bool stopped = false;
};

} // namespace brindle
