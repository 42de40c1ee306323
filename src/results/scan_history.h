#pragma once

#include "results/scan_record.h"

#include <QList>
#include <QObject>
#include <QString>

namespace brindle {

// The history of scans: the last kMaxRecords finished scans, oldest first,
// kept in the program folder's "ScanHistory.jsonl" (one record a line, JSON).
// Every change is saved at once, the whole file replaced in one step, so
// that a crash leaves the history before or after the change. A line that is
// no record (a file edited by hand) is left out when the file is read.
class ScanHistory : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRecords = 1000;
    static QString fileName() { return QStringLiteral("ScanHistory.jsonl"); }
    static QString pathIn(const QString &programFolder);

    explicit ScanHistory(QString filePath, QObject *parent = nullptr);

    // Reads the file; a missing file is an empty history.
    void load();
    const QList<ScanRecord> &records() const { return m_records; }

    // A finished scan; the oldest record goes past the bound. False when the
    // file could not be saved (the record is kept for this run).
    bool append(ScanRecord record);
    // A file the user removed after the last scan found it, told in its record.
    bool addRemovedToLatest(const QByteArray &path, bool keptInQuarantine);

    // The file's records, for readers without a history of their own (brindle-scan).
    static QList<ScanRecord> read(const QString &filePath);

Q_SIGNALS:
    void changed();
    void saveFailed(const QString &filePath, const QString &reason);

private:
    bool save();

    QString m_filePath;
    QList<ScanRecord> m_records;
};

} // namespace brindle
