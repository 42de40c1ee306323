/*
 * Examines one file of an open folder for an inspector, reusing an earlier result where the file's
 * status has not changed. startLook makes the status call and decides whether a read is needed;
 * finishLook does that read through the inspector. lookAtFile runs both in turn. The settling
 * limit from settledBeforeNow decides which looks may be reused later.
 */
#include "platform/linux/file_look.h"

#include "platform/walk_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <ctime>
#include <limits>

namespace brindle {

namespace {

constexpr unsigned kStatusWanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;

qint64 nanoseconds(const struct statx_timestamp &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

} // namespace

qint64 settledBeforeNow(const WalkMemory *memory)
{
    // No real file time is as low as the smallest qint64, so no look passes the settled test.
    if (!memory)
        return std::numeric_limits<qint64>::min();
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // With a settle time of 2 s and a clock at 10 s the limit is 8 s: a file changed at 7 s is
    // settled, one changed at 9 s is not.
    return qint64(now.tv_sec) * 1'000'000'000 + qint64(now.tv_nsec) -
           qint64(memory->settleTime().count());
}

LookStart startLook(int folderFd, const char *name, dev_t device, const FileInspector &inspector,
                    const FileLook *kept, qint64 settledBeforeNs)
{
    // statx rather than fstatat: it may leave out what it is not asked for,
    // and it never waits for an automounter.
    struct statx status {};
    if (statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatusWanted, &status) != 0 ||
        !S_ISREG(status.stx_mode) || makedev(status.stx_dev_major, status.stx_dev_minor) != device)
        return {};
    if (!inspector.wantsSize(status.stx_size))
        return {};
    FileLook look;
    look.status = FileStatus{status.stx_ino, status.stx_size, nanoseconds(status.stx_mtime),
                             nanoseconds(status.stx_ctime)};
    // Without both times a later change could go unseen: never settled.
    look.settled = (status.stx_mask & kStatusWanted) == kStatusWanted &&
                   std::max(look.status.modifiedNs, look.status.changedNs) <= settledBeforeNs;
    // An unsettled kept look is read again even when the status matches, since a change close to
    // that look might not show in the times.
    if (kept && kept->settled && kept->status == look.status) {
        look.finding = kept->finding;
        return LookStart{look, false};
    }
    return LookStart{look, true};
}

std::optional<FileLook> finishLook(FileLook look, int folderFd, QByteArrayView folderPath,
                                   const char *name, dev_t device, const FileInspector &inspector)
{
    const std::optional<quint32> finding =
        inspector.inspect(folderFd, folderPath, name, quint64(device), look.status);
    // No finding means no look at all, so an unfinished one is never handed on.
    if (!finding)
        return std::nullopt;
    look.finding = *finding;
    return look;
}

std::optional<FileLook> lookAtFile(int folderFd, QByteArrayView folderPath, const char *name,
                                   dev_t device, const FileInspector &inspector,
                                   const FileLook *kept, qint64 settledBeforeNs)
{
    const LookStart start = startLook(folderFd, name, device, inspector, kept, settledBeforeNs);
    if (!start.toRead)
        return start.look;
    // toRead is only set together with a look, so the dereference holds.
    return finishLook(*start.look, folderFd, folderPath, name, device, inspector);
}

} // namespace brindle
