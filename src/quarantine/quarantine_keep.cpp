// Taking one file into the quarantine: checked to be the very file the
// search found, then renamed in (same file system) or copied in and unlinked.

#include "quarantine/kept_bytes.h"
#include "quarantine/quarantine_store.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brindle {

namespace {

using KeepAnswer = QuarantineStore::KeepResult;
using KeepOutcome = QuarantineStore::KeepResult::Outcome;

KeepAnswer keepAnswer(KeepOutcome outcome, const char *reason)
{
    return KeepAnswer{outcome, QString::fromLatin1(reason), {}};
}

KeepAnswer keepFailureOf(int error)
{
    switch (error) {
    case ENOENT:
        return keepAnswer(KeepOutcome::Gone, "it no longer exists");
    case ENOTDIR:
    case ELOOP:
        return keepAnswer(KeepOutcome::Changed,
                          "a folder of its path was replaced since the search");
    case EACCES:
    case EPERM:
    case EROFS:
        return keepAnswer(KeepOutcome::NoRights, "permission denied");
    case EISDIR:
        return keepAnswer(KeepOutcome::IsFolder, "it is a folder");
    case ENOSPC:
    case EDQUOT:
        return keepAnswer(KeepOutcome::CannotKeep, "no space is left for the quarantine");
    default:
        return KeepAnswer{KeepOutcome::Failed, QString::fromLocal8Bit(strerror(error)), {}};
    }
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

bool sameFile(const struct stat &status, const FileIdentity &file)
{
    return quint64(status.st_dev) == file.device && quint64(status.st_ino) == file.inode;
}

// Whether the file's content or name changed while it was being copied.
bool changedSince(const struct stat &before, const struct stat &after)
{
    return before.st_dev != after.st_dev || before.st_ino != after.st_ino ||
           before.st_size != after.st_size || before.st_mtim.tv_sec != after.st_mtim.tv_sec ||
           before.st_mtim.tv_nsec != after.st_mtim.tv_nsec ||
           before.st_ctim.tv_sec != after.st_ctim.tv_sec ||
           before.st_ctim.tv_nsec != after.st_ctim.tv_nsec;
}

} // namespace

QuarantineStore::KeepResult QuarantineStore::keep(const FileIdentity &file,
                                                  const QString &detection)
{
    if (!m_fd.isOpen())
        return keepAnswer(KeepOutcome::CannotKeep, "the quarantine folder cannot be used");
    const ParentFolder parent = openParentFolder(file.path);
    if (parent.error == EINVAL)
        return keepAnswer(KeepOutcome::Failed, "it has no absolute file path");
    if (parent.error != 0)
        return keepFailureOf(parent.error);
    return keepFrom(parent, file, detection);
}

QuarantineStore::KeepResult QuarantineStore::keepFrom(const ParentFolder &parent,
                                                      const FileIdentity &file,
                                                      const QString &detection)
{
    struct stat status {};
    if (fstatat(parent.folder.get(), parent.name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return keepFailureOf(errno);
    if (!sameFile(status, file))
        return keepAnswer(KeepOutcome::Changed, "it is no longer the file that was found");
    if (S_ISDIR(status.st_mode))
        return keepAnswer(KeepOutcome::IsFolder, "it is a folder");
    if (S_ISLNK(status.st_mode))
        return keepAnswer(KeepOutcome::CannotKeep, "it is a symbolic link, which holds no content");
    if (!S_ISREG(status.st_mode))
        return keepAnswer(KeepOutcome::Failed, "it is not a file but a pipe, socket or device");
    if (usedBytes() + qint64(status.st_size) > capacity())
        return keepAnswer(KeepOutcome::CannotKeep, "the quarantine is full");

    QuarantineRecord record;
    record.id = newId();
    record.originalPath = file.path;
    record.mode = quint32(status.st_mode & 07777);
    record.owner = quint32(status.st_uid);
    record.group = quint32(status.st_gid);
    record.accessedNs = nanoseconds(status.st_atim);
    record.modifiedNs = nanoseconds(status.st_mtim);
    record.size = qint64(status.st_size);
    record.detection = detection;
    record.keptAt = QDateTime::currentDateTimeUtc();
    record.key = KeptBytes::newKey();
    if (quint64(status.st_dev) == m_device) {
        struct statvfs disk {};
        if (fstatvfs(m_fd.get(), &disk) == 0 &&
            qint64(disk.f_bavail) * qint64(disk.f_frsize) < record.size * 2)
            return keepAnswer(KeepOutcome::CannotKeep, "no space is left for the quarantine");
    }
    if (!writeRecord(record))
        return keepAnswer(KeepOutcome::Failed, "its record could not be written");
    stepDone(Step::RecordStarted);
    KeepAnswer kept = quint64(status.st_dev) == m_device ? moveIn(parent, file, record)
                                                         : copyIn(parent, file, record);
    if (kept.outcome == KeepOutcome::Failed && kept.reason.isEmpty())
        kept = keepAnswer(KeepOutcome::Failed, "it could not be kept");
    if (!kept.kept()) {
        unlinkat(m_fd.get(), entry(record.id, ".record").constData(), 0);
        syncFolder();
    }
    kept.id = record.id;
    if (kept.kept() && m_usedBytes >= 0)
        m_usedBytes += record.size;
    return kept;
}

// One rename takes the very entry that was checked; should another file have
// been put in its place in between, it goes back.
QuarantineStore::KeepResult QuarantineStore::moveIn(const ParentFolder &parent,
                                                    const FileIdentity &file,
                                                    QuarantineRecord record)
{
    const QByteArray raw = entry(record.id, ".raw");
    if (renameat2(parent.folder.get(), parent.name.constData(), m_fd.get(), raw.constData(),
                  RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EXDEV) // one device, two mounts: a copy goes across
            return copyIn(parent, file, record);
        return keepFailureOf(error);
    }
    // Not flushed here: until the folder is flushed with the complete record,
    // a power cut leaves the file at its place or here as ID.raw, and the
    // next open deals with either.
    stepDone(Step::Moved);
    struct stat moved {};
    if (fstatat(m_fd.get(), raw.constData(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(moved, file)) {
        renameat2(m_fd.get(), raw.constData(), parent.folder.get(), parent.name.constData(),
                  RENAME_NOREPLACE);
        return keepAnswer(KeepOutcome::Changed, "it is no longer the file that was found");
    }
    if (!neutralise(record)) {
        const int error = errno;
        // The file goes back where it was, untouched.
        renameat2(m_fd.get(), raw.constData(), parent.folder.get(), parent.name.constData(),
                  RENAME_NOREPLACE);
        return keepFailureOf(error);
    }
    return KeepAnswer{KeepOutcome::Kept, {}, record.id};
}

// Another file system: a transformed copy, flushed, then the unlink of the
// very file copied, unless it changed meanwhile.
QuarantineStore::KeepResult QuarantineStore::copyIn(const ParentFolder &parent,
                                                    const FileIdentity &file,
                                                    QuarantineRecord record)
{
    const FileDescriptor source(openat(parent.folder.get(), parent.name.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat before {};
    if (!source.isOpen() || fstat(source.get(), &before) != 0)
        return keepFailureOf(errno);
    if (!S_ISREG(before.st_mode) || !sameFile(before, file))
        return keepAnswer(KeepOutcome::Changed, "it is no longer the file that was found");
    const QByteArray partial = entry(record.id, ".kept-partial");
    {
        const FileDescriptor kept(openat(m_fd.get(), partial.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         0600));
        if (!kept.isOpen() ||
            !KeptBytes::copy(source.get(), kept.get(), record.key, KeptBytes::Original::Source,
                             &record.sha256, &record.size)) {
            const int error = errno;
            unlinkat(m_fd.get(), partial.constData(), 0);
            return keepFailureOf(error);
        }
    }
    auto dropCopy = [&] {
        unlinkat(m_fd.get(), entry(record.id, ".kept").constData(), 0);
        unlinkat(m_fd.get(), partial.constData(), 0);
    };
    // The copy goes into place first; the complete record's flush of the
    // folder makes the rename last too. Until the record is complete the
    // original stays, and the next open drops an unconfirmed copy.
    if (renameat(m_fd.get(), partial.constData(), m_fd.get(),
                 entry(record.id, ".kept").constData()) != 0) {
        const int error = errno;
        dropCopy();
        return keepFailureOf(error);
    }
    stepDone(Step::KeptWhole);
    if (!writeRecord(record)) {
        dropCopy();
        return keepAnswer(KeepOutcome::Failed, "its record could not be written");
    }
    stepDone(Step::RecordComplete);
    struct stat after {};
    struct stat named {};
    if (fstat(source.get(), &after) != 0 ||
        fstatat(parent.folder.get(), parent.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        changedSince(before, after) || changedSince(before, named)) {
        dropCopy();
        return keepAnswer(KeepOutcome::Changed, "it changed while it was being kept");
    }
    if (unlinkat(parent.folder.get(), parent.name.constData(), 0) != 0) {
        const int error = errno;
        dropCopy();
        return keepFailureOf(error);
    }
    fsync(parent.folder.get());
    stepDone(Step::OriginalGone);
    return KeepAnswer{KeepOutcome::Kept, {}, record.id};
}

} // namespace brindle
