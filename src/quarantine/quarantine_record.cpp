/*
 * Converts a quarantine record to JSON and back. Byte fields travel as base64 or hex and numbers
 * as text, so both directions must agree on each key and number base. Reading insists on the id,
 * mode, path and key; the other fields fall back to empty or zero.
 */
#include "quarantine/quarantine_record.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brindle {

namespace {

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// A missing field reads as an empty string, which decodes successfully to no bytes, so callers
// must check for emptiness themselves.
bool decodeBase64(const QJsonValue &value, QByteArray *bytes)
{
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *bytes = *decoded;
    return true;
}

// Gives 0 for a field that is missing, not a string or not a number, without reporting it.
qint64 integer(const QJsonObject &object, const char *name)
{
    // Nanoseconds since the epoch exceed a double's exact range: stored as text.
    return object.value(QLatin1StringView(name)).toString().toLongLong();
}

} // namespace

QByteArray QuarantineRecord::toJson() const
{
    QJsonObject object;
    object[u"id"] = id;
    object[u"path"] = base64(originalPath);
    // Octal text: mode 0644 is stored as "644" and must be read back in base 8.
    object[u"mode"] = QString::number(mode, 8);
    object[u"owner"] = QString::number(owner);
    object[u"group"] = QString::number(group);
    object[u"accessed_ns"] = QString::number(accessedNs);
    object[u"modified_ns"] = QString::number(modifiedNs);
    object[u"size"] = QString::number(size);
    object[u"sha256"] = QString::fromLatin1(sha256.toHex());
    object[u"detection"] = detection;
    object[u"kept_at"] = keptAt.toUTC().toString(Qt::ISODateWithMs);
    object[u"key"] = base64(key);
    return QJsonDocument(object).toJson();
}

bool QuarantineRecord::fromJson(const QByteArray &json, QuarantineRecord *record, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!document.isObject())
        return fail(parseError.errorString());
    const QJsonObject object = document.object();
    // Filled apart from *record, which therefore stays untouched when a check below fails.
    QuarantineRecord read;
    read.id = object.value(u"id").toString();
    bool modeOk = false;
    read.mode = object.value(u"mode").toString().toUInt(&modeOk, 8);
    // Parsed as 64 bits before narrowing, so owner numbers above 2147483647 survive.
    read.owner = quint32(integer(object, "owner"));
    read.group = quint32(integer(object, "group"));
    read.accessedNs = integer(object, "accessed_ns");
    read.modifiedNs = integer(object, "modified_ns");
    read.size = integer(object, "size");
    // May be empty: a record first written before its copy is whole has no hash, and isComplete()
    // tells the two apart.
    read.sha256 = QByteArray::fromHex(object.value(u"sha256").toString().toLatin1());
    read.detection = object.value(u"detection").toString();
    read.keptAt = QDateTime::fromString(object.value(u"kept_at").toString(), Qt::ISODateWithMs);
    if (read.id.isEmpty() || !modeOk || !decodeBase64(object.value(u"path"), &read.originalPath) ||
        !decodeBase64(object.value(u"key"), &read.key) || read.key.isEmpty() ||
        read.originalPath.isEmpty())
        return fail(QStringLiteral("a field is missing or malformed"));
    *record = read;
    return true;
}

} // namespace brindle
