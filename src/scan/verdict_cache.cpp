#include "scan/verdict_cache.h"

#include "platform/safe_file_writer.h"
#include "signatures/signature_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <mutex>

namespace brindle {

namespace {

const QByteArray kMagic = QByteArrayLiteral("Brindle verdicts 1\n");
constexpr qsizetype kKeyBytes = 32; // SHA-256 of the key
constexpr qsizetype kRecordBytes = 48;

qsizetype headerBytes()
{
    return kMagic.size() + kKeyBytes + 8; // the magic, the key, the count
}

QByteArray keyDigest(const QByteArray &key)
{
    return QCryptographicHash::hash(key, QCryptographicHash::Sha256);
}

void putNumber(QByteArray &bytes, quint64 value)
{
    char place[8];
    qToLittleEndian(value, place);
    bytes.append(place, 8);
}

quint64 numberAt(const char *at)
{
    return qFromLittleEndian<quint64>(at);
}

} // namespace

VerdictCache::VerdictCache(QString filePath, QByteArray key)
    : m_filePath(std::move(filePath)), m_key(std::move(key))
{
}

void VerdictCache::load()
{
    const std::unique_lock lock(m_lock);
    m_verdicts.clear();
    m_changed = false;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 fileSize = file.size();
    const QByteArray header = file.read(headerBytes());
    if (header.size() != headerBytes() || !header.startsWith(kMagic) ||
        header.mid(kMagic.size(), kKeyBytes) != keyDigest(m_key))
        return; // of other lists and rules, or not ours: dropped
    const quint64 count = numberAt(header.constData() + kMagic.size() + kKeyBytes);
    if (count > kMaxEntries || fileSize != headerBytes() + qint64(count) * kRecordBytes)
        return; // damaged
    const QByteArray records = file.read(qint64(count) * kRecordBytes);
    if (records.size() != qsizetype(count) * kRecordBytes)
        return;
    m_verdicts.reserve(count);
    for (quint64 i = 0; i < count; ++i) {
        const char *at = records.constData() + i * kRecordBytes;
        const FileStatus status{numberAt(at + 8), numberAt(at + 16), qint64(numberAt(at + 24)),
                                qint64(numberAt(at + 32))};
        m_verdicts.insert_or_assign(Place{numberAt(at), status.inode},
                                    Verdict(status, quint32(numberAt(at + 40)), false));
    }
}

std::optional<quint32> VerdictCache::find(quint64 device, const FileStatus &status) const
{
    const std::shared_lock lock(m_lock);
    const auto kept = m_verdicts.find(Place{device, status.inode});
    if (kept == m_verdicts.end() || !(kept->second.status == status))
        return std::nullopt;
    kept->second.usedNow.store(true, std::memory_order_relaxed);
    return kept->second.finding;
}

void VerdictCache::remember(quint64 device, const FileStatus &status, quint32 finding,
                            qint64 settledBeforeNs)
{
    if (std::max(status.modifiedNs, status.changedNs) > settledBeforeNs)
        return; // too fresh to tell a later write by its times
    const std::unique_lock lock(m_lock);
    const Place place{device, status.inode};
    if (m_verdicts.size() >= kMaxEntries && !m_verdicts.contains(place))
        return;
    m_verdicts.insert_or_assign(place, Verdict(status, finding, true));
    m_changed = true;
}

std::size_t VerdictCache::size() const
{
    const std::shared_lock lock(m_lock);
    return m_verdicts.size();
}

QByteArray VerdictCache::serialized() const
{
    QByteArray bytes = kMagic + keyDigest(m_key);
    putNumber(bytes, quint64(m_verdicts.size()));
    bytes.reserve(bytes.size() + qsizetype(m_verdicts.size()) * kRecordBytes);
    for (const auto &[place, verdict] : m_verdicts) {
        putNumber(bytes, place.device);
        putNumber(bytes, place.inode);
        putNumber(bytes, verdict.status.size);
        putNumber(bytes, quint64(verdict.status.modifiedNs));
        putNumber(bytes, quint64(verdict.status.changedNs));
        putNumber(bytes, verdict.finding);
    }
    return bytes;
}

void VerdictCache::dropUnusedPastHalf()
{
    std::size_t used = 0;
    for (const auto &[place, verdict] : m_verdicts)
        used += verdict.usedNow.load(std::memory_order_relaxed) ? 1 : 0;
    std::size_t unusedKept = used < kMaxEntries / 2 ? kMaxEntries / 2 - used : 0;
    for (auto verdict = m_verdicts.begin(); verdict != m_verdicts.end();) {
        if (verdict->second.usedNow.load(std::memory_order_relaxed) || unusedKept-- > 0)
            ++verdict;
        else
            verdict = m_verdicts.erase(verdict);
    }
}

bool VerdictCache::save()
{
    const std::unique_lock lock(m_lock);
    if (!m_changed)
        return true;
    dropUnusedPastHalf();
    SafeFileWriter writer(m_filePath);
    if (!writer.open() || !writer.write(serialized()) || !writer.commit())
        return false;
    m_changed = false;
    return true;
}

QByteArray VerdictCache::folderKey(const QString &signatureFolder)
{
    QByteArray key;
    const QDir folder(signatureFolder);
    for (const QString &name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        key += name.toUtf8() + '\0' +
               SignatureFolder::fileStamp(QFile::encodeName(folder.filePath(name)));
    return key;
}

} // namespace brindle
