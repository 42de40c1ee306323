#include "quarantine/quarantine_store.h"

#include "platform/safe_file_writer.h"
#include "quarantine/kept_bytes.h"
#include "quarantine/quarantine_entries.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brindle {

using namespace quarantine_entries;

namespace {

bool exists(int folder, const QByteArray &name)
{
    struct stat status {};
    return fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool unlinkIfThere(int folder, const QByteArray &name)
{
    return unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
}

} // namespace

QuarantineStore::QuarantineStore(QString folder) : QuarantineStore(std::move(folder), Bounds{})
{
}

QuarantineStore::QuarantineStore(QString folder, Bounds bounds)
    : m_folder(std::move(folder)), m_bounds(bounds)
{
}

bool QuarantineStore::open(const QDateTime &now)
{
    const QByteArray path = QFile::encodeName(m_folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    m_fd.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!m_fd.isOpen() || fstat(m_fd.get(), &status) != 0) {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // What the quarantine holds is its owner's alone.
    if ((status.st_mode & 077) != 0)
        fchmod(m_fd.get(), status.st_mode & 0700);
    m_device = quint64(status.st_dev);
    m_inode = quint64(status.st_ino);
    recover();
    m_usedBytes = -1;
    expire(now);
    return true;
}

void QuarantineStore::stepDone(Step step) const
{
    if (m_observer)
        m_observer(step);
}

QByteArray QuarantineStore::entry(const QString &id, const char *extension) const
{
    return id.toLatin1() + extension;
}

bool QuarantineStore::syncFolder() const
{
    return fsync(m_fd.get()) == 0;
}

QString QuarantineStore::newId() const
{
    for (;;) {
        const QString id =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-")) +
            QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
        if (!exists(m_fd.get(), entry(id, kRecord)) && !exists(m_fd.get(), entry(id, kKept)))
            return id;
    }
}

bool QuarantineStore::syncAll() const
{
    return syncfs(m_fd.get()) == 0;
}

bool QuarantineStore::writeRecord(const QuarantineRecord &record)
{
    const int folder = m_fd.get();
    const QByteArray next = entry(record.id, kRecordNext);
    const QByteArray json = record.toJson();
    // It holds the key: its owner's alone, as the folder is.
    const FileDescriptor file(openat(folder, next.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    bool written = file.isOpen();
    for (qsizetype done = 0; written && done < json.size();) {
        const ssize_t count =
            ::write(file.get(), json.constData() + done, size_t(json.size() - done));
        written = count > 0 || (count < 0 && errno == EINTR);
        done += std::max<ssize_t>(count, 0);
    }
    if (written &&
        renameat(folder, next.constData(), folder, entry(record.id, kRecord).constData()) == 0)
        return true;
    m_error = QString::fromLocal8Bit(strerror(errno));
    unlinkIfThere(folder, next);
    return false;
}

bool QuarantineStore::readRecord(const QString &id, QuarantineRecord *record) const
{
    QFile file(m_folder + u'/' + id + QLatin1StringView(kRecord));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QuarantineRecord::fromJson(file.readAll(), record) && record->id == id;
}

// Writes the transformed copy of `from` as ID.kept-partial and renames it
// into place as ID.kept, unflushed; fills in the record's hash and size.
// Nothing trusts the kept file until its complete record is flushed after it.
bool QuarantineStore::writeKeptCopy(int from, QuarantineRecord *record)
{
    const int folder = m_fd.get();
    const QByteArray partial = entry(record->id, kPartial);
    unlinkIfThere(folder, partial);
    {
        const FileDescriptor kept(openat(folder, partial.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        if (!kept.isOpen() ||
            !KeptBytes::copy(from, kept.get(), record->key, KeptBytes::Original::Source,
                             &record->sha256, &record->size)) {
            const int error = errno;
            unlinkIfThere(folder, partial);
            errno = error;
            return false;
        }
    }
    return renameat(folder, partial.constData(), folder, entry(record->id, kKept).constData()) == 0;
}

// A file a killed program had renamed in as ID.raw: its transformed copy is
// written and flushed, then its complete record, and only then does the raw
// file go. Its mode stays: another hard link may share the inode, and the
// folder (0700) already keeps it from others.
void QuarantineStore::finishMove(QuarantineRecord record)
{
    const int folder = m_fd.get();
    const FileDescriptor raw(
        openat(folder, entry(record.id, kRaw).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!raw.isOpen() || !writeKeptCopy(raw.get(), &record) || !syncAll()) {
        unlinkIfThere(folder, entry(record.id, kKept));
        return;
    }
    stepDone(Step::KeptWhole);
    if (!writeRecord(record) || !syncAll()) {
        unlinkIfThere(folder, entry(record.id, kKept));
        return;
    }
    stepDone(Step::RecordComplete);
    unlinkIfThere(folder, entry(record.id, kRaw));
}

void QuarantineStore::recover()
{
    QSet<QString> ids;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (SafeFileWriter::isTemporaryName(name))
            continue;
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0)
            ids.insert(name.left(dot));
    }
    for (const QString &id : std::as_const(ids))
        recoverItem(id);
    SafeFileWriter::removeLeftovers(m_folder);
}

// What a killed move or removal left of one item, finished or undone.
void QuarantineStore::recoverItem(const QString &id)
{
    const int folder = m_fd.get();
    const bool hasRaw = exists(folder, entry(id, kRaw));
    bool hasKept = exists(folder, entry(id, kKept));
    QuarantineRecord record;
    if (!readRecord(id, &record)) {
        // Without a record nothing can be given back; only the copy that was
        // being written goes. A raw file without its record is never
        // removed: it is somebody's file.
        unlinkIfThere(folder, entry(id, kRecordNext));
        if (!exists(folder, entry(id, kRecord)))
            unlinkIfThere(folder, entry(id, kPartial));
        else if (!hasRaw && !hasKept)
            // A first record a power cut left torn: no file was moved yet.
            unlinkIfThere(folder, entry(id, kRecord));
        return;
    }
    unlinkIfThere(folder, entry(id, kRecordNext));
    if (hasKept && !record.isComplete()) {
        // Renamed into place but never confirmed by its record.
        unlinkIfThere(folder, entry(id, kKept));
        hasKept = false;
    }
    if (hasRaw && hasKept) {
        unlinkIfThere(folder, entry(id, kRaw));
        unlinkIfThere(folder, entry(id, kPartial));
    } else if (hasRaw) {
        finishMove(record);
    } else if (!hasKept) {
        // The file never left its place, or its removal was under way.
        unlinkIfThere(folder, entry(id, kPartial));
        unlinkIfThere(folder, entry(id, kRecord));
    }
    syncFolder();
}

bool QuarantineStore::remove(const QString &id)
{
    QuarantineRecord record;
    if (!readRecord(id, &record))
        return false;
    // The kept file first: a record left alone is cleared at the next open.
    const int folder = m_fd.get();
    if (!unlinkIfThere(folder, entry(id, kKept)) || !unlinkIfThere(folder, entry(id, kRaw)))
        return false;
    syncFolder();
    const bool removed = unlinkIfThere(folder, entry(id, kRecord));
    syncFolder();
    if (m_usedBytes >= 0 && record.isComplete())
        m_usedBytes = std::max<qint64>(0, m_usedBytes - record.size);
    stepDone(Step::ItemRemoved);
    return removed;
}

int QuarantineStore::empty()
{
    int removed = 0;
    for (const QuarantineRecord &record : items())
        removed += remove(record.id) ? 1 : 0;
    return removed;
}

int QuarantineStore::expire(const QDateTime &now)
{
    const QDateTime oldest = now.addDays(-m_bounds.maxAgeDays);
    int removed = 0;
    for (const QuarantineRecord &record : items()) {
        if (record.keptAt < oldest)
            removed += remove(record.id) ? 1 : 0;
    }
    return removed;
}

bool QuarantineStore::find(const QString &id, QuarantineRecord *record) const
{
    return readRecord(id, record) && record->isComplete() && exists(m_fd.get(), entry(id, kKept));
}

QList<QuarantineRecord> QuarantineStore::items() const
{
    QList<QuarantineRecord> found;
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*") + QLatin1StringView(kKept)}, QDir::Files);
    for (const QString &name : names) {
        QuarantineRecord record;
        if (find(name.chopped(qsizetype(std::strlen(kKept))), &record))
            found.append(record);
    }
    std::sort(found.begin(), found.end(), [](const QuarantineRecord &a, const QuarantineRecord &b) {
        return a.keptAt != b.keptAt ? a.keptAt < b.keptAt : a.id < b.id;
    });
    return found;
}

qint64 QuarantineStore::capacity() const
{
    struct statvfs disk {};
    if (fstatvfs(m_fd.get(), &disk) != 0)
        return 0;
    const qint64 share = qint64(disk.f_blocks) * qint64(disk.f_frsize) / 100 * m_bounds.diskPercent;
    return std::min(share, m_bounds.maxBytes);
}

qint64 QuarantineStore::usedBytes() const
{
    if (m_usedBytes < 0) {
        m_usedBytes = 0;
        for (const QuarantineRecord &record : items())
            m_usedBytes += record.size;
    }
    return m_usedBytes;
}

} // namespace brindle
