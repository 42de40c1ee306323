#pragma once

#include "signatures/content_signature.h"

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

// A file whose content matched a signature of the hash lists.
struct ContentFind {
    FoundName found;
    ContentSignature signature;
    friend bool operator==(const ContentFind &, const ContentFind &) = default;
};

// What one walk of a location found: for each pass of the table, the
// distinct names the DefinitionList knows (first spelling kept) in the order
// the pass's own search would have found them; the known names of the temp
// folder's listing; and the files whose content matched a signature, in the
// walk's order, each name with each signature once. Only detections are
// kept, never the files found.
struct LocationFindings {
    QList<QList<FoundName>> passes;
    QList<FoundName> tempListing;
    QList<ContentFind> content;
    bool stopped = false;
    // Folders of the location the walk could not read, and the first of them.
    qint64 unreadableFolders = 0;
    QByteArray firstUnreadableFolder;
};

} // namespace brindle
