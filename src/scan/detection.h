#pragma once

#include "definitions/problem_detail.h"
#include "scan/found_name.h"
#include "signatures/content_signature.h"

#include <QMetaType>

#include <memory>
#include <variant>

namespace brindle {

class Detector;

// What a detection rests on, one alternative per kind of evidence. Whatever
// shows or acts on a detection visits it with one overload per kind, so that
// a new kind is a compile error wherever it is not handled yet.
//
// The bare name of the file stands in the definition list.
struct NameMatch {
    friend bool operator==(const NameMatch &, const NameMatch &) = default;
};
// The file's content matched a signature.
struct ContentMatch {
    ContentSignature signature;
    friend bool operator==(const ContentMatch &, const ContentMatch &) = default;
};
// The file's content matched a YARA rule: the rule's name, the rules file
// (its name in the signatures folder) and the rule's own description (its
// `description` meta; empty without one).
struct RuleMatch {
    QString rule;
    QString rulesFile;
    QString description;
    friend bool operator==(const RuleMatch &, const RuleMatch &) = default;
};
struct Detection;
// A member of the archive file matched, as `inner` tells (its found name is
// the member's, its path the member's path inside the archive: "inner.zip »
// dir/evil.exe"). The archive's size lets the removal find the file again.
struct ArchiveMemberMatch {
    QByteArray memberPath;
    quint64 archiveSize = 0;
    std::shared_ptr<const Detection> inner;
    friend bool operator==(const ArchiveMemberMatch &a, const ArchiveMemberMatch &b);
};
using Evidence = std::variant<NameMatch, ContentMatch, RuleMatch, ArchiveMemberMatch>;

// For std::visit: one lambda per alternative.
template <typename... Lambdas> struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments yet
// (clang before 17, which builds the fuzz targets).
template <typename... Lambdas> Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

// What tells one detection from another, everywhere a scan keeps, counts,
// reports or tells detections: the file (its path as the file system spells
// it; the name where no file stands behind it, as for a location-schedule
// scan's end marker) and the kind of evidence. A file found by its name and
// by its content is two detections of one file.
struct DetectionIdentity {
    QByteArray file;
    std::size_t kind = 0;
    friend bool operator==(const DetectionIdentity &, const DetectionIdentity &) = default;
};

inline size_t qHash(const DetectionIdentity &identity, size_t basis = 0)
{
    return qHashMulti(basis, identity.file, identity.kind);
}

inline DetectionIdentity identityOf(const FoundName &found, const Evidence &evidence)
{
    return DetectionIdentity{found.rawPath.isEmpty() ? found.name.toUtf8() : found.rawPath,
                             evidence.index()};
}

// One detected file as the scan reports it: the name as shown and as the file
// system spells it, the full path it was found at, what the definitions or
// the detector say about it, what it rests on and the detector that found it
// (none for a detection made up by hand: the kind's own detector then stands
// for it). A report row, a line of brindle-scan and a notification are all
// made from one of these.
struct Detection {
    FoundName found;
    ProblemDetail problem;
    Evidence evidence = NameMatch{};
    std::shared_ptr<const Detector> detector = {};
    // By name: the other files of that name the scan found, which the
    // report's one row per name stands for (brindle-scan lists each).
    QList<FoundName> alsoFound = {};

    const QString &fileName() const { return found.name; }
    DetectionIdentity identity() const { return identityOf(found, evidence); }
    // What the member matched, for a detection inside an archive.
    const ArchiveMemberMatch *archiveMember() const
    {
        return std::get_if<ArchiveMemberMatch>(&evidence);
    }
    // What the content matched, for a detection by content.
    const ContentSignature *contentSignature() const
    {
        const auto *match = std::get_if<ContentMatch>(&evidence);
        return match ? &match->signature : nullptr;
    }
    // Whether two detections ask the same of the removal: the same name
    // (exactly, letter case and all) resting on the same evidence.
    bool isSameProblem(const Detection &other) const
    {
        return found.name == other.found.name && evidence == other.evidence;
    }
    // The same detection told the same way, whichever detector object made it.
    friend bool operator==(const Detection &a, const Detection &b)
    {
        return a.found == b.found && a.problem == b.problem && a.evidence == b.evidence;
    }
};

inline bool operator==(const ArchiveMemberMatch &a, const ArchiveMemberMatch &b)
{
    return a.memberPath == b.memberPath && a.archiveSize == b.archiveSize &&
           (a.inner == b.inner || (a.inner && b.inner && *a.inner == *b.inner));
}

} // namespace brindle

Q_DECLARE_METATYPE(brindle::Detection)
