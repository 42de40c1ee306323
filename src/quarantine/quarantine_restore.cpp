// Giving one item back: its bytes written into a file without a name in the
// target folder, given the original's mode, times and (where permitted)
// owner, flushed, checked against the record's hash and only then linked
// under the target's name, which must be free. The item goes last.

#include "quarantine/kept_bytes.h"
#include "quarantine/quarantine_store.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brindle {

namespace {

using RestoreAnswer = QuarantineStore::RestoreResult;
using RestoreOutcome = QuarantineStore::RestoreResult::Outcome;

RestoreAnswer restoreAnswer(RestoreOutcome outcome, const char *reason)
{
    return RestoreAnswer{outcome, QString::fromLatin1(reason)};
}

RestoreAnswer restoreFailureOf(int error)
{
    switch (error) {
    case EEXIST:
        return restoreAnswer(RestoreOutcome::Occupied, "something stands at its place now");
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return restoreAnswer(RestoreOutcome::NoFolder, "its folder is no longer there");
    case EACCES:
    case EPERM:
    case EROFS:
        return restoreAnswer(RestoreOutcome::NoRights, "permission denied");
    default:
        return RestoreAnswer{RestoreOutcome::Failed, QString::fromLocal8Bit(strerror(error))};
    }
}

timespec fromNanoseconds(qint64 nanoseconds)
{
    return timespec{time_t(nanoseconds / 1000000000LL), long(nanoseconds % 1000000000LL)};
}

// The restored file before it has its name: an unnamed file where the file
// system allows one (a kill leaves nothing), else a hidden one of its own.
struct Unnamed {
    FileDescriptor file;
    QByteArray temporaryName; // empty for an unnamed file
};

Unnamed createUnnamed(int folder, const QByteArray &name)
{
    Unnamed made;
    made.file.reset(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (made.file.isOpen() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return made;
    made.temporaryName = "." + name + ".brindle-restore-" +
                         QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    made.file.reset(openat(folder, made.temporaryName.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return made;
}

void dropUnnamed(int folder, const Unnamed &made)
{
    if (!made.temporaryName.isEmpty())
        unlinkat(folder, made.temporaryName.constData(), 0);
}

bool giveName(int folder, const QByteArray &name, const Unnamed &made)
{
    if (!made.temporaryName.isEmpty())
        return renameat2(folder, made.temporaryName.constData(), folder, name.constData(),
                         RENAME_NOREPLACE) == 0;
    // linkat fails with EEXIST when the name is taken: nothing is replaced.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(made.file.get());
    return linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// The original's owner when the program may give it (as root), then its
// mode (after the owner, which clears setuid bits) and times.
void giveStatus(int fd, const QuarantineRecord &record)
{
    if (fchown(fd, record.owner, record.group) != 0)
        fchown(fd, uid_t(-1), record.group); // a group of the user's own may still be given
    fchmod(fd, mode_t(record.mode));
    const timespec times[2] = {fromNanoseconds(record.accessedNs),
                               fromNanoseconds(record.modifiedNs)};
    futimens(fd, times);
}

} // namespace

QuarantineStore::RestoreResult QuarantineStore::restore(const QString &id, const QByteArray &target)
{
    QuarantineRecord record;
    if (!find(id, &record))
        return restoreAnswer(RestoreOutcome::NoItem, "the quarantine holds no such item");
    const QByteArray path = target.isEmpty() ? record.originalPath : target;
    const ParentFolder parent = openParentFolder(path);
    if (parent.error == EINVAL)
        return restoreAnswer(RestoreOutcome::Failed, "it has no absolute file path");
    if (parent.error != 0)
        return restoreFailureOf(parent.error);
    struct stat standing {};
    if (fstatat(parent.folder.get(), parent.name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0)
        return restoreFailureOf(EEXIST);

    const FileDescriptor kept(
        openat(m_fd.get(), entry(id, ".kept").constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!kept.isOpen())
        return restoreAnswer(RestoreOutcome::NoItem, "the quarantine holds no such item");
    const Unnamed made = createUnnamed(parent.folder.get(), parent.name);
    if (!made.file.isOpen())
        return restoreFailureOf(errno);
    QByteArray sha256;
    qint64 size = 0;
    if (!KeptBytes::copy(kept.get(), made.file.get(), record.key, KeptBytes::Original::Target,
                         &sha256, &size)) {
        const int error = errno;
        dropUnnamed(parent.folder.get(), made);
        return restoreFailureOf(error);
    }
    if (sha256 != record.sha256 || size != record.size) {
        dropUnnamed(parent.folder.get(), made);
        return restoreAnswer(RestoreOutcome::Damaged, "its kept copy is damaged");
    }
    giveStatus(made.file.get(), record);
    if (fsync(made.file.get()) != 0 || !giveName(parent.folder.get(), parent.name, made)) {
        const int error = errno;
        dropUnnamed(parent.folder.get(), made);
        return restoreFailureOf(error);
    }
    fsync(parent.folder.get());
    stepDone(Step::Restored);
    remove(id);
    return RestoreAnswer{RestoreOutcome::Restored, {}};
}

} // namespace brindle
