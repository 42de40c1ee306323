/*
 * Formats scan records as tab-separated rows or as JSON Lines and returns the whole text for the
 * caller to write. In rows, texts go through field() and paths through pathField(), so that a tab
 * or line break inside a value cannot add a column or a row.
 */
#include "history_output.h"

#include "scan_output.h"

#include <QJsonDocument>

namespace brindle {

namespace {

using scan_output::oneLineField;
using scan_output::visibleBytes;
using scan_output::visibleText;

QByteArray field(const QString &text)
{
    // The order matters: separators have to become blanks before the remaining control characters
    // are made visible. pathField() keeps the same order.
    return visibleText(oneLineField(text)).toUtf8();
}

// A path's bytes on one line: tabs and line breaks as blanks, like a field.
QByteArray pathField(QByteArray path)
{
    path.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return visibleBytes(path);
}

} // namespace

QByteArray historyRows(const QList<ScanRecord> &records)
{
    QByteArray rows;
    for (const ScanRecord &record : records) {
        QByteArray locations;
        for (const QByteArray &location : record.locations)
            locations += (locations.isEmpty() ? "" : "; ") + pathField(location);
        // Eight columns: " (stopped)" stays within the kind's column, and 1540 ms is shown as
        // "1.5".
        const QList<QByteArray> columns{
            field(record.started.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
            field(ScanRecord::kindText(record.kind)) +
                (record.interrupted ? QByteArray(" (stopped)") : QByteArray()),
            QByteArray::number(record.filesLookedAt),
            QByteArray::number(record.detectionCount),
            QByteArray::number(record.ignoredCount),
            QByteArray::number(record.removedCount),
            QByteArray::number(double(record.durationMs) / 1000.0, 'f', 1),
            locations};
        rows += columns.join('\t') + '\n';
        for (const ScanRecord::Found &found : record.detections)
            rows += '\t' + pathField(found.path) + '\t' + field(found.name) + '\t' +
                    field(found.how) + '\n';
    }
    return rows;
}

QByteArray historyJson(const QList<ScanRecord> &records)
{
    QByteArray lines;
    // Compact JSON holds no line break, so each record takes exactly one line.
    for (const ScanRecord &record : records)
        lines += QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact) + '\n';
    return lines;
}

} // namespace brindle
