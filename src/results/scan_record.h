#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brindle {

// One finished scan as the history of scans keeps it: when it began, what
// kind it was, where it looked, what it looked at and found, what the user
// did with what it found, and how long it took. Paths are bytes, as the disk
// has them.
struct ScanRecord {
    enum class Kind { Manual, ChosenPaths, Scheduled, Countdown, AgentPass };
    struct Found {
        QByteArray path;
        QString name; // the problem's name, as the report shows it
        QString how;  // "name" or "content"
        bool operator==(const Found &) const = default;
    };

    // The most detections, and the most removed files, one record lists; the
    // counts go on past them.
    static constexpr qsizetype kMaxListed = 1000;

    QDateTime started;
    Kind kind = Kind::Manual;
    QList<QByteArray> locations;
    qint64 filesLookedAt = 0;
    QList<Found> detections; // at most kMaxListed
    qint64 detectionCount = 0;
    qint64 ignoredCount = 0;
    QList<QByteArray> quarantined; // at most kMaxListed each
    QList<QByteArray> deleted;
    qint64 removedCount = 0; // quarantined and deleted, all of them
    qint64 durationMs = 0;
    bool interrupted = false;

    // A detection, a file taken into the quarantine or deleted, within the bounds.
    void addDetection(Found found);
    void addRemoved(const QByteArray &path, bool keptInQuarantine);

    static QString kindText(Kind kind);
    static std::optional<Kind> kindOf(const QString &text);

    // The record in JSON, paths that are not UTF-8 in base64 beside a null
    // text (as every JSON output of ours); fromJson is its inverse, and
    // empty for an object that is no record.
    QJsonObject toJson() const;
    static std::optional<ScanRecord> fromJson(const QJsonObject &object);

    bool operator==(const ScanRecord &) const = default;
};

} // namespace brindle
