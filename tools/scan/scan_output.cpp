#include "scan_output.h"

#include "scan/detection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cmath>

namespace brindle::scan_output {

namespace {

QByteArray oneLineBytes(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return bytes;
}

// Sets `key` to the bytes as text when they are UTF-8, else to null with the
// exact bytes in base64 under key_base64.
void putFileSystemText(QJsonObject &object, const QString &key, const QByteArray &bytes)
{
    // A byte order mark at the start is part of the name, not to be dropped.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        object.insert(key, text);
        return;
    }
    object.insert(key, QJsonValue::Null);
    object.insert(key + QStringLiteral("_base64"), QString::fromLatin1(bytes.toBase64()));
}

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

QByteArray jsonLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString oneLineField(QString field)
{
    for (QChar &c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return field;
}

namespace {

// The files a detection stands for: its own, then, by name, the other files
// of its name, since scripts act on paths.
QList<FoundName> filesOf(const Detection &detection)
{
    return QList<FoundName>{detection.found} + detection.alsoFound;
}

QByteArray fileRow(const Detection &detection, const FoundName &file, bool withPath)
{
    const ProblemDetail &problem = detection.problem;
    const QStringList fields{file.name, problem.problemName, problem.problemType, problem.severity,
                             problem.description};
    QByteArray row;
    for (const QString &field : fields) {
        if (!row.isEmpty())
            row += '\t';
        row += oneLineField(field).toUtf8();
    }
    if (withPath)
        row += '\t' + oneLineBytes(file.rawPath);
    return row + '\n';
}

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

QByteArray detectionJson(const Detection &detection)
{
    QByteArray lines;
    for (const FoundName &file : filesOf(detection))
        lines += fileJson(detection, file);
    return lines;
}

QByteArray summaryJson(const Summary &summary)
{
    const QJsonObject object{
        {QStringLiteral("type"), QStringLiteral("summary")},
        {QStringLiteral("locations"), QJsonArray::fromStringList(summary.locations)},
        {QStringLiteral("files_looked_at"), summary.filesLookedAt},
        {QStringLiteral("detections"), qint64(summary.detections)},
        {QStringLiteral("ignored"), summary.ignored},
        {QStringLiteral("seconds"), std::round(summary.seconds * 1000) / 1000},
        {QStringLiteral("exit_status"), summary.exitStatus},
        {QStringLiteral("files_not_checked"), summary.filesNotChecked},
    };
    return jsonLine(object);
}

} // namespace brindle::scan_output
