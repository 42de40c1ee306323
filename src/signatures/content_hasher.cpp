#include "signatures/content_hasher.h"

#include "signatures/sparse_file.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace brindle {

namespace {

// Large enough that a read costs little beside hashing it, small enough to
// stay in the processor's cache while it is hashed.
constexpr std::size_t kBlockBytes = 256 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The two hash functions, fetched once from libcrypto's default provider
// rather than looked up again for every file.
struct Algorithms {
    Algorithms()
        : sha256(EVP_MD_fetch(nullptr, "SHA2-256", nullptr)),
          md5(EVP_MD_fetch(nullptr, "MD5", nullptr)), sha1(EVP_MD_fetch(nullptr, "SHA1", nullptr))
    {
    }
    ~Algorithms()
    {
        EVP_MD_free(sha256);
        EVP_MD_free(md5);
        EVP_MD_free(sha1);
    }
    EVP_MD *sha256;
    EVP_MD *md5;
    EVP_MD *sha1;
};

const Algorithms &algorithms()
{
    static const Algorithms fetched;
    return fetched;
}

// What one thread reads and hashes with, made on its first file.
struct Scratch {
    Scratch()
        : buffer(std::make_unique_for_overwrite<unsigned char[]>(kBlockBytes)),
          sha256(EVP_MD_CTX_new()), md5(EVP_MD_CTX_new()), sha1(EVP_MD_CTX_new())
    {
    }
    ~Scratch()
    {
        EVP_MD_CTX_free(sha256);
        EVP_MD_CTX_free(md5);
        EVP_MD_CTX_free(sha1);
    }
    std::unique_ptr<unsigned char[]> buffer;
    EVP_MD_CTX *sha256;
    EVP_MD_CTX *md5;
    EVP_MD_CTX *sha1;
};

Scratch &threadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

using HashOutcome = ContentHasher::Outcome;

ContentHasher::Result outcome(HashOutcome kind)
{
    ContentHasher::Result result;
    result.outcome = kind;
    return result;
}

HashOutcome openFailure(int error)
{
    return error == ENOENT || error == ENOTDIR ? HashOutcome::Vanished : HashOutcome::Unreadable;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Size and modification time as they were, and still linked: nothing wrote
// to it, truncated it or took it away, as far as its status tells.
bool sameContentStamp(const struct stat &before, const struct stat &after)
{
    return after.st_nlink > 0 && before.st_size == after.st_size &&
           before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

bool sameChangeTime(const struct stat &before, const struct stat &after)
{
    return before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
           before.st_ctim.tv_nsec == after.st_ctim.tv_nsec;
}

// Opens for reading the very file `pathFd` stands for, through its entry in
// /proc, so that the name is not looked up again. Without /proc the entry is
// opened itself, as narrowly as open allows; the caller checks it is the same.
int reopenForReading(int pathFd, int folderFd, const char *name)
{
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", pathFd);
    const int fd = ::open(procPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    return ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// Reads the open file from its start to its end into the hash contexts.
HashOutcome readInto(int fd, quint64 expectedSize, HashNeeds needs, const std::atomic<bool> *stop,
                     Scratch &scratch, quint64 &total, QByteArray *kept)
{
    total = 0;
    if (kept) {
        kept->resize(0); // its room stays for the next file
        kept->reserve(qsizetype(expectedSize));
    }
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return HashOutcome::Unreadable;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return HashOutcome::Stopped;
        const ssize_t got = ::read(fd, scratch.buffer.get(), kBlockBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return HashOutcome::Unreadable;
        if (got == 0)
            return total == expectedSize ? HashOutcome::Hashed : HashOutcome::Changed;
        total += quint64(got);
        if (total > expectedSize)
            return HashOutcome::Changed; // it grew while it was read
        if (needs.sha256)
            EVP_DigestUpdate(scratch.sha256, scratch.buffer.get(), std::size_t(got));
        if (needs.md5)
            EVP_DigestUpdate(scratch.md5, scratch.buffer.get(), std::size_t(got));
        if (needs.sha1)
            EVP_DigestUpdate(scratch.sha1, scratch.buffer.get(), std::size_t(got));
        if (kept)
            kept->append(reinterpret_cast<const char *>(scratch.buffer.get()), qsizetype(got));
    }
}

// One read of the whole file and its hashes.
ContentHasher::Result readOnce(int fd, quint64 expectedSize, HashNeeds needs,
                               const std::atomic<bool> *stop, QByteArray *kept)
{
    Scratch &scratch = threadScratch();
    const Algorithms &use = algorithms();
    if ((needs.sha256 && !EVP_DigestInit_ex2(scratch.sha256, use.sha256, nullptr)) ||
        (needs.md5 && !EVP_DigestInit_ex2(scratch.md5, use.md5, nullptr)) ||
        (needs.sha1 && !EVP_DigestInit_ex2(scratch.sha1, use.sha1, nullptr)))
        return outcome(HashOutcome::Unreadable);
    ContentHasher::Result result;
    result.outcome = readInto(fd, expectedSize, needs, stop, scratch, result.size, kept);
    if (!result.hashed())
        return result;
    FileDigests &digests = result.digests;
    digests.hasSha256 =
        needs.sha256 && EVP_DigestFinal_ex(scratch.sha256, digests.sha256.data(), nullptr);
    digests.hasMd5 = needs.md5 && EVP_DigestFinal_ex(scratch.md5, digests.md5.data(), nullptr);
    digests.hasSha1 = needs.sha1 && EVP_DigestFinal_ex(scratch.sha1, digests.sha1.data(), nullptr);
    return result;
}

void pauseBeforeTry(int attempt)
{
    std::this_thread::sleep_for(ContentHasher::kPauseBetweenReads * attempt);
}

// Reads the open file until one read is known to have seen it whole and
// unchanged. A read across which the size or modification time moved is
// tried again after a pause, at most kReadAttempts reads in all. A read
// across which only the change time moved (its mode, owner or links
// changed) says nothing of the bytes unless they were written and the time
// set back: a second read giving the same hashes settles it, at once.
ContentHasher::Result hashSettled(int fd, HashNeeds needs, const SeenFile *seen,
                                  const std::atomic<bool> *stop, QByteArray *kept)
{
    std::optional<FileDigests> readBefore; // of a read across which only the change time moved
    bool moved = false;
    for (int attempt = 0; attempt < ContentHasher::kReadAttempts; ++attempt) {
        if (moved)
            pauseBeforeTry(attempt);
        if (stop && stop->load(std::memory_order_relaxed))
            return outcome(HashOutcome::Stopped);
        struct stat before {};
        if (::fstat(fd, &before) != 0)
            return outcome(HashOutcome::Unreadable);
        // Of another size than the walk saw, it is being written: it may
        // be back to that size after a pause.
        if (seen && quint64(before.st_size) != seen->size) {
            moved = true;
            continue;
        }
        ContentHasher::Result result = readOnce(fd, quint64(before.st_size), needs, stop, kept);
        struct stat after {};
        if (result.outcome == HashOutcome::Changed ||
            (result.hashed() && (::fstat(fd, &after) != 0 || !sameContentStamp(before, after)))) {
            moved = true;
            readBefore.reset(); // its bytes may be gone now
            continue;
        }
        if (!result.hashed() || sameChangeTime(before, after))
            return result;
        if (readBefore && *readBefore == result.digests)
            return result;
        readBefore = result.digests;
        moved = false;
    }
    return outcome(HashOutcome::Changed);
}

} // namespace

ContentHasher::Result ContentHasher::hash(int folderFd, const char *name, HashNeeds needs,
                                          const SeenFile *seen, const std::atomic<bool> *stop,
                                          HashRules rules)
{
    const FileDescriptor entry(::openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0)
        return outcome(openFailure(errno));
    struct stat status {};
    if (::fstat(entry.get(), &status) != 0)
        return outcome(HashOutcome::Unreadable);
    if (!S_ISREG(status.st_mode))
        return outcome(HashOutcome::NotRegularFile);
    if (seen && (quint64(status.st_dev) != seen->device || quint64(status.st_ino) != seen->inode))
        return outcome(HashOutcome::NotTheFileSeen);
    const FileDescriptor file(reopenForReading(entry.get(), folderFd, name));
    if (file.get() < 0)
        return outcome(openFailure(errno));
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || !sameFile(status, opened))
        return outcome(HashOutcome::NotTheFileSeen);
    return hashOpenFile(file.get(), needs, seen, stop, rules);
}

ContentHasher::Result ContentHasher::hashOpenFile(int fd, HashNeeds needs, const SeenFile *seen,
                                                  const std::atomic<bool> *stop, HashRules rules)
{
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return outcome(HashOutcome::Unreadable);
    if (!S_ISREG(opened.st_mode))
        return outcome(HashOutcome::NotRegularFile);
    if (seen && (quint64(opened.st_dev) != seen->device || quint64(opened.st_ino) != seen->inode))
        return outcome(HashOutcome::NotTheFileSeen);
    if (rules.passOverMostlyHoles && isMostlyHoles(fd, quint64(opened.st_size)))
        return outcome(HashOutcome::MostlyHoles);
    return hashSettled(fd, needs, seen, stop, rules.keptContent);
}

} // namespace brindle
