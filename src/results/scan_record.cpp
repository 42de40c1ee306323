#include "results/scan_record.h"

#include "platform/path_json.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace brindle {

namespace {

constexpr std::array<std::pair<ScanRecord::Kind, const char16_t *>, 5> kKinds{{
    {ScanRecord::Kind::Manual, u"manual"},
    {ScanRecord::Kind::ChosenPaths, u"chosen paths"},
    {ScanRecord::Kind::Scheduled, u"scheduled"},
    {ScanRecord::Kind::Countdown, u"countdown"},
    {ScanRecord::Kind::AgentPass, u"active agent"},
}};

// The inverse of putFileSystemText: the text, or the base64 beside a null.
std::optional<QByteArray> fileSystemTextOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue text = object.value(key);
    if (text.isString())
        return text.toString().toUtf8();
    const QJsonValue encoded = object.value(key + QStringLiteral("_base64"));
    if (!text.isNull() || !encoded.isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QJsonArray pathArray(const QList<QByteArray> &paths)
{
    QJsonArray array;
    for (const QByteArray &path : paths) {
        QJsonObject entry;
        putFileSystemText(entry, QStringLiteral("path"), path);
        array.append(entry);
    }
    return array;
}

std::optional<QList<QByteArray>> pathsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QByteArray> paths;
    for (const QJsonValue &entry : value.toArray()) {
        const auto path = fileSystemTextOf(entry.toObject(), QStringLiteral("path"));
        if (!path)
            return std::nullopt;
        paths.append(*path);
    }
    return paths;
}

} // namespace

void ScanRecord::addDetection(Found found)
{
    ++detectionCount;
    if (detections.size() < kMaxListed)
        detections.append(std::move(found));
}

void ScanRecord::addRemoved(const QByteArray &path, bool keptInQuarantine)
{
    ++removedCount;
    QList<QByteArray> &list = keptInQuarantine ? quarantined : deleted;
    if (list.size() < kMaxListed)
        list.append(path);
}

QString ScanRecord::kindText(Kind kind)
{
    for (const auto &[each, text] : kKinds) {
        if (each == kind)
            return QString::fromUtf16(text);
    }
    return {};
}

std::optional<ScanRecord::Kind> ScanRecord::kindOf(const QString &text)
{
    for (const auto &[kind, each] : kKinds) {
        if (text == QStringView(each))
            return kind;
    }
    return std::nullopt;
}

QJsonObject ScanRecord::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("started"), started.toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("kind"), kindText(kind));
    object.insert(QStringLiteral("locations"), pathArray(locations));
    object.insert(QStringLiteral("files_looked_at"), filesLookedAt);
    QJsonArray found;
    for (const Found &detection : detections) {
        QJsonObject entry;
        putFileSystemText(entry, QStringLiteral("path"), detection.path);
        entry.insert(QStringLiteral("name"), detection.name);
        entry.insert(QStringLiteral("detected_by"), detection.how);
        found.append(entry);
    }
    object.insert(QStringLiteral("detections"), found);
    object.insert(QStringLiteral("detection_count"), detectionCount);
    object.insert(QStringLiteral("ignored_count"), ignoredCount);
    object.insert(QStringLiteral("quarantined"), pathArray(quarantined));
    object.insert(QStringLiteral("deleted"), pathArray(deleted));
    object.insert(QStringLiteral("removed_count"), removedCount);
    object.insert(QStringLiteral("duration_ms"), durationMs);
    object.insert(QStringLiteral("interrupted"), interrupted);
    return object;
}

std::optional<ScanRecord> ScanRecord::fromJson(const QJsonObject &object)
{
    ScanRecord record;
    record.started = QDateTime::fromString(object.value(QStringLiteral("started")).toString(),
                                           Qt::ISODateWithMs);
    const auto kind = kindOf(object.value(QStringLiteral("kind")).toString());
    const auto locations = pathsOf(object.value(QStringLiteral("locations")));
    const auto quarantined = pathsOf(object.value(QStringLiteral("quarantined")));
    const auto deleted = pathsOf(object.value(QStringLiteral("deleted")));
    const QJsonValue found = object.value(QStringLiteral("detections"));
    if (!record.started.isValid() || !kind || !locations || !quarantined || !deleted ||
        !found.isArray())
        return std::nullopt;
    record.kind = *kind;
    record.locations = *locations;
    record.quarantined = *quarantined;
    record.deleted = *deleted;
    for (const QJsonValue &value : found.toArray()) {
        const QJsonObject entry = value.toObject();
        const auto path = fileSystemTextOf(entry, QStringLiteral("path"));
        if (!path)
            return std::nullopt;
        record.detections.append({*path, entry.value(QStringLiteral("name")).toString(),
                                  entry.value(QStringLiteral("detected_by")).toString()});
    }
    auto count = [&object](const char16_t *key) {
        return object.value(QString::fromUtf16(key)).toInteger();
    };
    record.filesLookedAt = count(u"files_looked_at");
    record.detectionCount = count(u"detection_count");
    record.ignoredCount = count(u"ignored_count");
    record.removedCount = count(u"removed_count");
    record.durationMs = count(u"duration_ms");
    record.interrupted = object.value(QStringLiteral("interrupted")).toBool();
    return record;
}

} // namespace brindle
