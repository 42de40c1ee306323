#pragma once

#include "scan/detection.h"
#include "scan/location_findings.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace brindle {

// The distinct detections of a scan, in the order first found. The known
// names are kept once each, as the scan has always listed them: names compare
// as whole strings without regard to case, each as spelled on disk by its
// first find. What the detectors found of the files comes after them, each
// detection once (by its identity: each file once).
class DetectionList {
public:
    // The name that is never reported.
    static QString neverReported();

    // The detector the known names are told with; none: they carry none.
    void setNameDetector(std::shared_ptr<const Detector> detector)
    {
        m_nameDetector = std::move(detector);
    }

    void clear();
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Whether a known name is listed (found by its name).
    bool contains(const QString &name) const;
    const QList<Detection> &entries() const { return m_entries; }
    QStringList names() const;

    // Appends a known name unless an equal one is already listed; true when added.
    bool appendIfNew(const FoundName &found);
    // Appends a detection of a file unless it is listed already; true when added.
    bool appendIfNew(const Detection &detection);
    // Appends whatever name it is given, as other scans do with their end marker.
    void append(const FoundName &found);
    // Removes the first known name equal to the name; true when there was one.
    bool removeFirst(const QString &name);

    // Takes in what one walk found, pass by pass in table order: the pass's
    // names, then the temp-folder listing, then the never-reported name is
    // dropped, exactly as separate passes would leave the list; then what the
    // detectors found of the files. Every other file of a known name listed
    // joins its entry's alsoFound.
    void takeIn(const LocationFindings &findings);

    // Removes every entry, whichever way it was found, whose name equals an
    // ignore entry; gives how many went.
    int removeIgnored(const QStringList &ignoreEntries);

private:
    Detection knownName(const FoundName &found) const;
    void addOtherFinds(const QList<FoundName> &finds);
    static bool isKnownName(const Detection &detection);
    void rebuildIndex();

    QList<Detection> m_entries;
    QSet<QString> m_folded;             // the known names
    QSet<DetectionIdentity> m_detected; // everything else
    std::shared_ptr<const Detector> m_nameDetector;
};

} // namespace brindle
