#pragma once

#include "scan/detection.h"
#include "scan/location_findings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace brindle {

// The distinct detections of a scan, in the order first found, each as
// spelled on disk by its first find. Names compare as whole strings without
// regard to case. A name found by its name and a file found by its content
// are kept apart: the known names once each, as the scan has always listed
// them; a name whose content matched once for each signature it matched,
// after them.
class DetectionList {
public:
    struct Entry {
        FoundName found;
        DetectionMethod method = DetectionMethod::ByName;
        ContentSignature content = {}; // what the content matched, by content
    };

    // The name that is never reported.
    static QString neverReported();

    void clear();
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Whether a known name is listed (found by its name).
    bool contains(const QString &name) const;
    const QList<Entry> &entries() const { return m_entries; }
    QStringList names() const;

    // Appends a known name unless an equal one is already listed; true when added.
    bool appendIfNew(const FoundName &found);
    // Appends a file whose content matched, unless its name is listed with
    // that signature already; true when added.
    bool appendIfNew(const ContentFind &find);
    // Appends whatever it is given, as other scans do with their end marker.
    void append(const FoundName &found);
    // Removes the first known name equal to the name; true when there was one.
    bool removeFirst(const QString &name);

    // Takes in what one walk found, pass by pass in table order: the pass's
    // names, then the temp-folder listing, then the never-reported name is
    // dropped, exactly as separate passes would leave the list; then the
    // files whose content matched.
    void takeIn(const LocationFindings &findings);

    // Removes every entry, whichever way it was found, whose name equals an
    // ignore entry; gives how many went.
    int removeIgnored(const QStringList &ignoreEntries);

private:
    static QString contentKey(const QString &name, const ContentSignature &signature);
    void rebuildIndex();

    QList<Entry> m_entries;
    QSet<QString> m_folded;      // the known names
    QSet<QString> m_contentKeys; // each name with its signature
};

} // namespace brindle
