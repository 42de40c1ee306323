/*
 * Builds the report row for a file whose content matched a hash-list signature, keeping the whole
 * signature as the evidence and wording the problem from it through the content_texts functions.
 */
#include "scan/content_detection.h"

namespace brindle {

namespace content_texts {

QString problemType()
{
    return QStringLiteral("Content match");
}

QString severity()
{
    return QStringLiteral("High");
}

QString description(const ContentSignature &signature)
{
    // One arg call with all four texts fills the places in a single pass, so a "%2" inside a
    // list's file name stays as it is.
    return QStringLiteral("Its content matches the hash list %1: %2 %3, %4 bytes.")
        .arg(signature.listFile, hashKindName(signature.kind), signature.digestHex(),
             QString::number(signature.size));
}

} // namespace content_texts

Detection contentDetection(const FoundName &found, const ContentSignature &signature)
{
    Detection detection;
    detection.found = found;
    detection.evidence = ContentMatch{signature};
    detection.problem.fileName = found.name;
    // A list may name nothing; the row reads "Unknown" there, as a name
    // without a definition does.
    detection.problem.problemName =
        signature.name.isEmpty() ? QStringLiteral("Unknown") : signature.name;
    detection.problem.problemType = content_texts::problemType();
    detection.problem.severity = content_texts::severity();
    detection.problem.description = content_texts::description(signature);
    return detection;
}

} // namespace brindle
