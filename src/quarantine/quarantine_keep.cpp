// Taking files into the quarantine: each checked to be the very file the
// search found, then renamed in (same file system) or copied in and unlinked.

#include "quarantine/kept_bytes.h"
#include "quarantine/quarantine_entries.h"
#include "quarantine/quarantine_store.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QPair>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace brindle {

using namespace quarantine_entries;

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

// Why a file the search found cannot be kept as it is now, if it cannot.
std::optional<KeepAnswer> refusalOf(const struct stat &status, const FileIdentity &file)
{
    if (!sameFile(status, file))
        return keepAnswer(KeepOutcome::Changed, "it is no longer the file that was found");
    if (S_ISDIR(status.st_mode))
        return keepAnswer(KeepOutcome::IsFolder, "it is a folder");
    if (S_ISLNK(status.st_mode))
        return keepAnswer(KeepOutcome::CannotKeep, "it is a symbolic link, which holds no content");
    if (!S_ISREG(status.st_mode))
        return keepAnswer(KeepOutcome::Failed, "it is not a file but a pipe, socket or device");
    return std::nullopt;
}

QuarantineRecord firstRecordOf(const QString &id, const QByteArray &path, const struct stat &status,
                               const QString &detection)
{
    QuarantineRecord record;
    record.id = id;
    record.originalPath = path;
    record.mode = quint32(status.st_mode & 07777);
    record.owner = quint32(status.st_uid);
    record.group = quint32(status.st_gid);
    record.accessedNs = nanoseconds(status.st_atim);
    record.modifiedNs = nanoseconds(status.st_mtim);
    record.size = qint64(status.st_size);
    record.detection = detection;
    record.keptAt = QDateTime::currentDateTimeUtc();
    record.key = KeptBytes::newKey();
    return record;
}

} // namespace

// One file of a batch on its way into the quarantine.
struct QuarantineStore::Keeping {
    enum class State {
        Refused,  // never touched: result says why
        Recorded, // its record without a hash written, the file still at its place
        Moved,    // same file system: renamed in as ID.raw
        Copied,   // its kept copy written as ID.kept, not yet flushed
        Complete, // its complete record written
        Done,
    };
    FileIdentity file;
    QString detection;
    ParentFolder parent;
    QuarantineRecord record;
    bool sameFileSystem = false;
    State state = State::Refused;
    FileDescriptor source; // what copyAll reads: ID.raw, or the original on another file system
    struct stat before {};
    KeepAnswer result;
};

QuarantineStore::KeepResult QuarantineStore::keep(const FileIdentity &file,
                                                  const QString &detection)
{
    return keepAll({KeepRequest{file, detection}}).first();
}

// Each step is taken for every file of the batch before the one flush that
// the next step relies on: the records before any file moves, the kept
// copies before the records that vouch for them, those before the originals
// go. A file whose step fails is given back to its place on its own.
QList<QuarantineStore::KeepResult> QuarantineStore::keepAll(const QList<KeepRequest> &requests)
{
    using State = Keeping::State;
    std::vector<Keeping> batch(size_t(requests.size()));
    qint64 plannedBytes = usedBytes();
    qint64 plannedCopies = 0;
    bool anyRecorded = false;
    for (qsizetype index = 0; index < requests.size(); ++index) {
        Keeping &item = batch[size_t(index)];
        item.file = requests.at(index).file;
        item.detection = requests.at(index).detection;
        anyRecorded = prepare(item, &plannedBytes, &plannedCopies) || anyRecorded;
    }
    auto inState = [&](State state) {
        return std::any_of(batch.begin(), batch.end(),
                           [state](const Keeping &item) { return item.state == state; });
    };
    if (anyRecorded && syncAll()) {
        stepDone(Step::RecordStarted);
        for (Keeping &item : batch)
            bringIn(item);
        copyAll(batch);
        if (inState(State::Copied) && syncAll()) {
            stepDone(Step::KeptWhole);
            for (Keeping &item : batch) {
                if (item.state == State::Copied && writeRecord(item.record))
                    item.state = State::Complete;
            }
            if (inState(State::Complete) && syncAll()) {
                stepDone(Step::RecordComplete);
                for (Keeping &item : batch)
                    letOriginalGo(item);
                syncFoldersLeft(batch);
            }
        }
    }
    QList<KeepResult> results;
    bool gaveUp = false;
    for (Keeping &item : batch) {
        if (item.state != State::Refused && item.state != State::Done) {
            giveUp(item);
            gaveUp = true;
        }
        if (item.result.kept() && m_usedBytes >= 0)
            m_usedBytes += item.record.size;
        results.append(item.result);
    }
    if (gaveUp)
        syncFolder();
    return results;
}

// Checks the file and writes its first record; false when it is refused.
bool QuarantineStore::prepare(Keeping &item, qint64 *plannedBytes, qint64 *plannedCopies)
{
    if (!m_fd.isOpen()) {
        item.result = keepAnswer(KeepOutcome::CannotKeep, "the quarantine folder cannot be used");
        return false;
    }
    item.parent = openParentFolder(item.file.path);
    if (item.parent.error != 0) {
        item.result = item.parent.error == EINVAL
                          ? keepAnswer(KeepOutcome::Failed, "it has no absolute file path")
                          : keepFailureOf(item.parent.error);
        return false;
    }
    struct stat status {};
    if (fstatat(item.parent.folder.get(), item.parent.name.constData(), &status,
                AT_SYMLINK_NOFOLLOW) != 0) {
        item.result = keepFailureOf(errno);
        return false;
    }
    std::optional<KeepAnswer> refusal = refusalOf(status, item.file);
    if (!refusal && *plannedBytes + status.st_size > capacity())
        refusal = keepAnswer(KeepOutcome::CannotKeep, "the quarantine is full");
    item.sameFileSystem = quint64(status.st_dev) == m_device;
    if (!refusal && item.sameFileSystem) {
        // The transformed copy is written before the moved file goes.
        struct statvfs disk {};
        if (fstatvfs(m_fd.get(), &disk) == 0 && qint64(disk.f_bavail) * qint64(disk.f_frsize) <
                                                    *plannedCopies + qint64(status.st_size) * 2)
            refusal = keepAnswer(KeepOutcome::CannotKeep, "no space is left for the quarantine");
    }
    if (refusal) {
        item.result = *refusal;
        return false;
    }
    item.record = firstRecordOf(newId(), item.file.path, status, item.detection);
    if (!writeRecord(item.record)) {
        item.result = keepAnswer(KeepOutcome::Failed, "its record could not be written");
        return false;
    }
    item.result = KeepAnswer{KeepOutcome::Failed, {}, {}};
    item.state = Keeping::State::Recorded;
    *plannedBytes += status.st_size;
    *plannedCopies += item.sameFileSystem ? status.st_size : 0;
    return true;
}

void QuarantineStore::bringIn(Keeping &item)
{
    if (item.state != Keeping::State::Recorded)
        return;
    if (item.sameFileSystem)
        moveIn(item);
    else
        copyIn(item);
}

// One rename takes the very entry that was checked, opened here for its
// transformed copy (copyAll); should another file have been put in its
// place in between, it goes back (in giveUp). Not flushed
// here: until the complete record is flushed, a power cut leaves the file at
// its place or here as ID.raw, and the next open deals with either.
void QuarantineStore::moveIn(Keeping &item)
{
    const QByteArray raw = entry(item.record.id, kRaw);
    if (renameat2(item.parent.folder.get(), item.parent.name.constData(), m_fd.get(),
                  raw.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EXDEV) { // one device, two mounts: a copy goes across
            item.sameFileSystem = false;
            copyIn(item);
            return;
        }
        item.result = keepFailureOf(error);
        return;
    }
    item.state = Keeping::State::Moved;
    stepDone(Step::Moved);
    item.source.reset(openat(m_fd.get(), raw.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!item.source.isOpen() || fstat(item.source.get(), &status) != 0 ||
        !sameFile(status, item.file)) {
        item.result = keepAnswer(KeepOutcome::Changed, "it is no longer the file that was found");
        item.source.reset();
    }
}

// Another file system: the original, opened for its transformed copy here
// (copyAll); it goes in letOriginalGo, once the copy and its record are
// flushed.
void QuarantineStore::copyIn(Keeping &item)
{
    item.source.reset(openat(item.parent.folder.get(), item.parent.name.constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!item.source.isOpen() || fstat(item.source.get(), &item.before) != 0) {
        item.result = keepFailureOf(errno);
        return;
    }
    if (!S_ISREG(item.before.st_mode) || !sameFile(item.before, item.file)) {
        item.result = keepAnswer(KeepOutcome::Changed, "it is no longer the file that was found");
        item.source.reset();
    }
}

// The transformed copies of every file taken in, on a few threads: hashing
// and transforming cost more than the reads and writes they go with, and
// the files do not depend on each other.
void QuarantineStore::copyAll(std::vector<Keeping> &batch)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t index = next++; index < batch.size(); index = next++) {
            Keeping &item = batch[index];
            if (!item.source.isOpen())
                continue;
            if (writeKeptCopy(item.source.get(), &item.record))
                item.state = Keeping::State::Copied;
            else
                item.result = keepFailureOf(errno);
        }
    };
    const size_t helpers =
        std::min<size_t>(batch.size(), size_t(std::clamp(QThread::idealThreadCount(), 1, 4))) - 1;
    std::vector<std::thread> threads;
    for (size_t count = 0; count < helpers; ++count)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
}

// Same file system: the raw file goes (not flushed: should the unlink be
// lost, the next open sees it beside the complete item and drops it).
// Another one: the original is unlinked unless it changed since its copy.
void QuarantineStore::letOriginalGo(Keeping &item)
{
    if (item.state != Keeping::State::Complete)
        return;
    if (item.sameFileSystem) {
        unlinkat(m_fd.get(), entry(item.record.id, kRaw).constData(), 0);
    } else {
        struct stat after {};
        struct stat named {};
        const int folder = item.parent.folder.get();
        if (fstat(item.source.get(), &after) != 0 ||
            fstatat(folder, item.parent.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            changedSince(item.before, after) || changedSince(item.before, named)) {
            item.result = keepAnswer(KeepOutcome::Changed, "it changed while it was being kept");
            return;
        }
        if (unlinkat(folder, item.parent.name.constData(), 0) != 0) {
            item.result = keepFailureOf(errno);
            return;
        }
        stepDone(Step::OriginalGone);
    }
    item.state = Keeping::State::Done;
    item.result = KeepAnswer{KeepOutcome::Kept, {}, item.record.id};
}

// The folders on other file systems that files left, each flushed once, so
// that the originals stay gone after a power cut (were an unlink lost, the
// file would stand at its place and in the quarantine, never in neither).
void QuarantineStore::syncFoldersLeft(const std::vector<Keeping> &batch) const
{
    QSet<QPair<quint64, quint64>> flushed;
    for (const Keeping &item : batch) {
        struct stat folder {};
        if (item.state != Keeping::State::Done || item.sameFileSystem ||
            fstat(item.parent.folder.get(), &folder) != 0)
            continue;
        if (!flushed.contains({quint64(folder.st_dev), quint64(folder.st_ino)}))
            fsync(item.parent.folder.get());
        flushed.insert({quint64(folder.st_dev), quint64(folder.st_ino)});
    }
}

// Undoes what was done for one file: a moved file goes back untouched, its
// copy and record go. Should its place be taken meanwhile, the moved file
// stays here with its record, and the next open keeps it.
void QuarantineStore::giveUp(Keeping &item)
{
    const int folder = m_fd.get();
    const QString id = item.record.id;
    if (item.result.reason.isEmpty())
        item.result = keepAnswer(KeepOutcome::Failed, "it could not be kept");
    unlinkat(folder, entry(id, kKept).constData(), 0);
    unlinkat(folder, entry(id, kPartial).constData(), 0);
    const bool moved = item.sameFileSystem && item.state != Keeping::State::Recorded;
    if (!moved || renameat2(folder, entry(id, kRaw).constData(), item.parent.folder.get(),
                            item.parent.name.constData(), RENAME_NOREPLACE) == 0)
        unlinkat(folder, entry(id, kRecord).constData(), 0);
    item.state = Keeping::State::Refused;
}

} // namespace brindle
