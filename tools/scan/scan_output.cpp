/*
 * Turns detections, scan totals and messages into finished lines of bytes: tab-separated rows,
 * compact JSON objects and lines for standard error. It keeps no state and writes to no device;
 * callers pass the returned bytes on. A detection is first expanded into its own file and the
 * others found with it, and each file then gets its own row or object with the same problem
 * fields. Row fields are flattened to one line first and cleared of control characters second.
 * JSON values skip both steps, because the JSON writer escapes control characters itself.
 */
#include "scan_output.h"

#include "platform/path_json.h"
#include "platform/path_text.h"
#include "scan/detection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace brindle::scan_output {

namespace {

// Works on bytes so that a name that is not UTF-8 passes through. In UTF-8 these three values
// never occur inside a longer character, so the replacement cannot split one.
QByteArray oneLineBytes(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return bytes;
}

bool isControl(char32_t c)
{
    // The upper range ends before 0xa0, the no-break space, which is printable and stays.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// The bytes 0x80 to 0x9F where they are not UTF-8, as path_text holds them.
bool isEscapedC1Byte(char16_t c)
{
    // The offset is 0xdc00: byte 0x80 is held as 0xdc80 and byte 0x9f as 0xdc9f, while 0xdca0
    // stands for byte 0xa0 and is outside the range.
    return c >= 0xdc80 && c < 0xdca0;
}

// A name as the file system spells it; a name made without one, as text.
QByteArray rawNameOf(const FoundName &found)
{
    return found.rawName.isEmpty() ? found.name.toUtf8() : found.rawName;
}

// These words are part of the JSON output that scripts read. A new hash kind needs its own case
// here, since reaching the end of the switch is undefined behaviour.
QString hashKindKey(HashKind kind)
{
    switch (kind) {
    case HashKind::Sha256:
        return QStringLiteral("sha256");
    case HashKind::Md5:
        return QStringLiteral("md5");
    case HashKind::Sha1:
        return QStringLiteral("sha1");
    }
    Q_UNREACHABLE();
    return {};
}

// What a content detection's file matched: the list that holds the
// signature, its hash (its kind as the list formats name it) and the size.
QJsonObject signatureJson(const ContentSignature &signature)
{
    return QJsonObject{
        {QStringLiteral("list"), signature.listFile},
        {QStringLiteral("hash_kind"), hashKindKey(signature.kind)},
        {QStringLiteral("hash"), signature.digestHex()},
        {QStringLiteral("size"), qint64(signature.size)},
    };
}

// What an archive's member matched, beside the member's path: how it was
// found, and by content or rule what it matched.
void putMemberEvidence(QJsonObject &object, const Evidence &inner)
{
    // The keys for how the member was found carry the prefix "member_", because fileJson has
    // already set "detected_by" to "archive_member" on the same object. "signature" and "rule"
    // have no prefix, so a reader finds them in the same place as for a file that matched
    // directly. An archive inside an archive adds nothing at its own level: the call descends
    // through the inner evidence, which must not be null, until it meets a name, content or rule
    // match.
    std::visit(
        Overloaded{[&object](const NameMatch &) {
                       object.insert(QStringLiteral("member_detected_by"), QStringLiteral("name"));
                   },
                   [&object](const ContentMatch &match) {
                       object.insert(QStringLiteral("member_detected_by"),
                                     QStringLiteral("content"));
                       object.insert(QStringLiteral("signature"), signatureJson(match.signature));
                   },
                   [&object](const RuleMatch &match) {
                       object.insert(QStringLiteral("member_detected_by"), QStringLiteral("rule"));
                       object.insert(QStringLiteral("rule"),
                                     QJsonObject{{QStringLiteral("name"), match.rule},
                                                 {QStringLiteral("rules_file"), match.rulesFile}});
                   },
                   [&object](const ArchiveMemberMatch &match) {
                       // The archive detector names the innermost member.
                       putMemberEvidence(object, match.inner->evidence);
                   }},
        inner);
}

// The locations as texts; where one is not UTF-8 it is null, and
// "locations_base64" holds the exact bytes of every location, in order.
void putLocations(QJsonObject &object, const QStringList &locations)
{
    // Both arrays are filled for every location, since one that is not UTF-8 may come last and the
    // exact list must still hold the earlier ones. For "/a" and a slash followed by byte 0xff, the
    // texts are "/a" and null, and the exact list is "L2E=" and "L/8=". The indexes of the two
    // arrays therefore match.
    QJsonArray texts;
    QJsonArray exact;
    bool allText = true;
    for (const QString &location : locations) {
        const QByteArray bytes = path_text::toBytes(location);
        allText = allText && bytes.isValidUtf8();
        texts.append(bytes.isValidUtf8() ? QJsonValue(location) : QJsonValue::Null);
        exact.append(QString::fromLatin1(bytes.toBase64()));
    }
    object.insert(QStringLiteral("locations"), texts);
    if (!allText)
        object.insert(QStringLiteral("locations_base64"), exact);
}

// Line breaks inside strings are escaped and the compact form adds none, so the final line feed is
// the only one and each object stays on one line. QJsonObject sorts its keys, so the order of the
// insert calls does not show in the output.
QByteArray jsonLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

// Each character is replaced by exactly one blank, so a carriage return with a line feed gives
// two. The field is taken by value and changed in place, which leaves the caller's text alone.
QString oneLineField(QString field)
{
    for (QChar &c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return field;
}

// Tabs and line breaks count as control characters here too: "a\tb" gives "a?b", but "a b" when
// oneLineField ran first. Going by code points keeps characters outside the basic plane whole.
QString visibleText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isControl(c))
            shown += u'?';
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

QByteArray visibleBytes(const QByteArray &bytes)
{
    QString text = path_text::fromBytes(bytes);
    for (QChar &c : text) {
        if (isControl(c.unicode()) || isEscapedC1Byte(c.unicode()))
            c = u'?';
    }
    return path_text::toBytes(text);
}

QByteArray errorLine(const QString &line)
{
    return visibleText(oneLineField(line)).toUtf8() + '\n';
}

namespace {

// The files a detection stands for: its own, then, by name, the other files
// of its name, since scripts act on paths.
QList<FoundName> filesOf(const Detection &detection)
{
    // The list has at least one entry, because the detection's own file leads it even when no
    // others were found. Rows and JSON lines both take their order from here.
    return QList<FoundName>{detection.found} + detection.alsoFound;
}

// An empty field still gets its tab, so that later columns keep their place. Tabs inside fields
// are gone by the time the row is joined, which leaves the tab as separator alone. The problem
// fields are text, while name and path are handled as bytes.
QByteArray fileRow(const Detection &detection, const FoundName &file, bool withPath)
{
    const ProblemDetail &problem = detection.problem;
    QByteArray row = visibleBytes(oneLineBytes(rawNameOf(file)));
    for (const QString *field :
         {&problem.problemName, &problem.problemType, &problem.severity, &problem.description})
        row += '\t' + visibleText(oneLineField(*field)).toUtf8();
    if (withPath)
        row += '\t' + visibleBytes(oneLineBytes(file.rawPath));
    return row + '\n';
}

// Unlike the row, this passes the raw name on as it is, without falling back to the text name.
QByteArray fileJson(const Detection &detection, const FoundName &file)
{
    const ProblemDetail &problem = detection.problem;
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("detection")}};
    putFileSystemText(object, QStringLiteral("path"), file.rawPath);
    putFileSystemText(object, QStringLiteral("name"), file.rawName);
    object.insert(QStringLiteral("problem_name"), problem.problemName);
    object.insert(QStringLiteral("problem_type"), problem.problemType);
    object.insert(QStringLiteral("severity"), problem.severity);
    object.insert(QStringLiteral("description"), problem.description);
    // What the detection rests on: how it was detected, and by content what
    // the content matched.
    std::visit(
        Overloaded{[&object](const NameMatch &) {
                       object.insert(QStringLiteral("detected_by"), QStringLiteral("name"));
                   },
                   [&object](const ContentMatch &match) {
                       object.insert(QStringLiteral("detected_by"), QStringLiteral("content"));
                       object.insert(QStringLiteral("signature"), signatureJson(match.signature));
                   },
                   [&object](const RuleMatch &match) {
                       object.insert(QStringLiteral("detected_by"), QStringLiteral("rule"));
                       object.insert(QStringLiteral("rule"),
                                     QJsonObject{{QStringLiteral("name"), match.rule},
                                                 {QStringLiteral("rules_file"), match.rulesFile}});
                   },
                   [&object](const ArchiveMemberMatch &match) {
                       object.insert(QStringLiteral("detected_by"),
                                     QStringLiteral("archive_member"));
                       // The member's path is raw bytes from the archive, so it gets the same
                       // treatment as a file path. It is set once here; putMemberEvidence adds
                       // only what the member matched.
                       putFileSystemText(object, QStringLiteral("member"), match.memberPath);
                       putMemberEvidence(object, match.inner->evidence);
                   }},
        detection.evidence);
    return jsonLine(object);
}

} // namespace

QByteArray detectionRow(const Detection &detection, bool withPath)
{
    QByteArray rows;
    for (const FoundName &file : filesOf(detection))
        rows += fileRow(detection, file, withPath);
    return rows;
}

// A detection with two further files gives three complete JSON lines, each readable without the
// others.
QByteArray detectionJson(const Detection &detection)
{
    QByteArray lines;
    for (const FoundName &file : filesOf(detection))
        lines += fileJson(detection, file);
    return lines;
}

QByteArray summaryJson(const Summary &summary)
{
    // Seconds are rounded to milliseconds: 1.23456 becomes 1235 after scaling and rounding, and is
    // written as 1.235.
    QJsonObject object{
        {QStringLiteral("type"), QStringLiteral("summary")},
        {QStringLiteral("files_looked_at"), summary.filesLookedAt},
        {QStringLiteral("detections"), qint64(summary.detections)},
        {QStringLiteral("ignored"), summary.ignored},
        {QStringLiteral("location_errors"), qint64(summary.locationErrors)},
        {QStringLiteral("unreadable_folders"), summary.unreadableFolders},
        {QStringLiteral("seconds"), std::round(summary.seconds * 1000) / 1000},
        {QStringLiteral("exit_status"), summary.exitStatus},
        {QStringLiteral("files_not_checked"), summary.filesNotChecked},
        {QStringLiteral("archives_not_looked_inside"), summary.archivesNotLookedInside},
    };
    putLocations(object, summary.locations);
    // The key is left out when every folder could be read, so a reader must expect it to be
    // missing.
    if (summary.unreadableFolders > 0)
        putFileSystemText(object, QStringLiteral("first_unreadable_folder"),
                          summary.firstUnreadableFolder);
    return jsonLine(object);
}

} // namespace brindle::scan_output
