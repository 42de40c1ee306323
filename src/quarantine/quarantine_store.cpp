#include "quarantine/quarantine_store.h"

#include "platform/safe_file_writer.h"
#include "quarantine/kept_bytes.h"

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

namespace {

constexpr char kRecord[] = ".record";
constexpr char kKept[] = ".kept";
constexpr char kRaw[] = ".raw";
constexpr char kPartial[] = ".kept-partial";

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

bool QuarantineStore::writeRecord(const QuarantineRecord &record)
{
    const QString path = m_folder + u'/' + record.id + QLatin1StringView(kRecord);
    if (!SafeFileWriter::replace(path, record.toJson(), &m_error))
        return false;
    // It holds the key: its owner's alone, as the folder is.
    fchmodat(m_fd.get(), entry(record.id, kRecord).constData(), 0600, 0);
    return true;
}

bool QuarantineStore::readRecord(const QString &id, QuarantineRecord *record) const
{
    QFile file(m_folder + u'/' + id + QLatin1StringView(kRecord));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QuarantineRecord::fromJson(file.readAll(), record) && record->id == id;
}

// Writes the transformed copy of ID.raw and puts it in place, then completes
// the record, whose flush of the folder also makes both renames last; only
// then does the raw file go. A kept file beside a record without its hash is
// not trusted: recovery drops it and starts again from the raw file.
bool QuarantineStore::neutralise(QuarantineRecord record)
{
    const int folder = m_fd.get();
    const QByteArray partial = entry(record.id, kPartial);
    unlinkIfThere(folder, partial);
    const FileDescriptor raw(
        openat(folder, entry(record.id, kRaw).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Its mode stays: another hard link may share the inode, and the folder
    // (0700) already keeps it from others.
    if (!raw.isOpen())
        return false;
    {
        const FileDescriptor kept(openat(folder, partial.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        if (!kept.isOpen() ||
            !KeptBytes::copy(raw.get(), kept.get(), record.key, KeptBytes::Original::Source,
                             &record.sha256, &record.size)) {
            unlinkIfThere(folder, partial);
            return false;
        }
    }
    if (renameat(folder, partial.constData(), folder, entry(record.id, kKept).constData()) != 0)
        return false;
    stepDone(Step::KeptWhole);
    if (!writeRecord(record)) {
        unlinkIfThere(folder, entry(record.id, kKept));
        return false;
    }
    stepDone(Step::RecordComplete);
    // Not flushed: should the unlink be lost, the next open sees the raw file
    // beside the complete item and drops it.
    unlinkIfThere(folder, entry(record.id, kRaw));
    return true;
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
        if (!exists(folder, entry(id, kRecord)))
            unlinkIfThere(folder, entry(id, kPartial));
        return;
    }
    if (hasKept && !record.isComplete()) {
        // Renamed into place but never confirmed by its record.
        unlinkIfThere(folder, entry(id, kKept));
        hasKept = false;
    }
    if (hasRaw && hasKept) {
        unlinkIfThere(folder, entry(id, kRaw));
        unlinkIfThere(folder, entry(id, kPartial));
    } else if (hasRaw) {
        neutralise(record);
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
