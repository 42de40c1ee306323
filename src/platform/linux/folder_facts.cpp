/*
 * Prepares a folder's stamp and watch state for a listing that a memory will keep.
 */
#include "platform/linux/folder_facts.h"

#include <sys/stat.h>

#include <ctime>

namespace brindle {

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

qint64 realTimeNs()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace

WalkMemory::Stamp stampOf(const struct stat &status)
{
    return WalkMemory::Stamp{quint64(status.st_dev), quint64(status.st_ino),
                             nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

std::optional<FolderFacts> factsBeforeListing(int folderFd, quint64 device, const QByteArray &path,
                                              const WalkMemory &memory, bool watched, bool setWatch)
{
    WalkMemory::ChangeWatch *watch = memory.changeWatch();
    const bool tried = setWatch && !watched && watch;
    // The watch must come before the fstat below: a change between the two then shows in the stamp
    // or reaches the watch.
    const bool watchedNow = tried && watch->watch(folderFd, device, path);
    // Read before the status, so that time spent between the two calls does not add to the stamp's
    // age.
    const qint64 now = realTimeNs();
    struct stat status {};
    if (fstat(folderFd, &status) != 0)
        return std::nullopt;
    const WalkMemory::Stamp stamp = stampOf(status);
    // The last flag marks a watch that was tried and refused; a folder already watched, or one
    // where none was wanted, leaves it false.
    return FolderFacts{stamp, memory.isSettled(stamp, now), watched || watchedNow,
                       tried && !watchedNow};
}

} // namespace brindle
