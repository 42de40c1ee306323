#include "results/scan_history.h"

#include "platform/safe_file_writer.h"

#include <QFile>
#include <QJsonDocument>

namespace brindle {

QString ScanHistory::pathIn(const QString &programFolder)
{
    return programFolder + u'/' + fileName();
}

ScanHistory::ScanHistory(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
}

QList<ScanRecord> ScanHistory::read(const QString &filePath)
{
    QList<ScanRecord> records;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    // A record line is a few hundred bytes and its lists are bounded; a line
    // far longer than the longest record is no record of ours.
    constexpr qint64 kMaxLineBytes = 64LL * 1024 * 1024;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(kMaxLineBytes);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            continue;
        if (auto record = ScanRecord::fromJson(document.object()))
            records.append(std::move(*record));
    }
    if (records.size() > kMaxRecords)
        records.remove(0, records.size() - kMaxRecords);
    return records;
}

void ScanHistory::load()
{
    m_records = read(m_filePath);
    Q_EMIT changed();
}

bool ScanHistory::append(ScanRecord record)
{
    m_records.append(std::move(record));
    if (m_records.size() > kMaxRecords)
        m_records.remove(0, m_records.size() - kMaxRecords);
    Q_EMIT changed();
    return save();
}

bool ScanHistory::addRemovedToLatest(const QByteArray &path, bool keptInQuarantine)
{
    if (m_records.isEmpty())
        return false;
    m_records.last().addRemoved(path, keptInQuarantine);
    Q_EMIT changed();
    return save();
}

bool ScanHistory::save()
{
    QByteArray bytes;
    for (const ScanRecord &record : std::as_const(m_records))
        bytes += QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact) + '\n';
    QString error;
    if (SafeFileWriter::replace(m_filePath, bytes, &error))
        return true;
    Q_EMIT saveFailed(m_filePath, error);
    return false;
}

} // namespace brindle
