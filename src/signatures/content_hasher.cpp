#include "signatures/content_hasher.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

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
          md5(EVP_MD_fetch(nullptr, "MD5", nullptr))
    {
    }
    ~Algorithms()
    {
        EVP_MD_free(sha256);
        EVP_MD_free(md5);
    }
    EVP_MD *sha256;
    EVP_MD *md5;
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
          sha256(EVP_MD_CTX_new()), md5(EVP_MD_CTX_new())
    {
    }
    ~Scratch()
    {
        EVP_MD_CTX_free(sha256);
        EVP_MD_CTX_free(md5);
    }
    std::unique_ptr<unsigned char[]> buffer;
    EVP_MD_CTX *sha256;
    EVP_MD_CTX *md5;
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

// Size and both times as they were, and still linked: nothing wrote to it,
// truncated it or took it away.
bool unchanged(const struct stat &before, const struct stat &after)
{
    return after.st_nlink > 0 && before.st_size == after.st_size &&
           before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec &&
           before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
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

// Reads the open file to its end into the hash contexts.
HashOutcome readInto(int fd, const struct stat &opened, HashNeeds needs,
                     const std::atomic<bool> *stop, Scratch &scratch, quint64 &total)
{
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
            return HashOutcome::Hashed;
        total += quint64(got);
        if (total > quint64(opened.st_size))
            return HashOutcome::Changed; // it grew while it was read
        if (needs.sha256)
            EVP_DigestUpdate(scratch.sha256, scratch.buffer.get(), std::size_t(got));
        if (needs.md5)
            EVP_DigestUpdate(scratch.md5, scratch.buffer.get(), std::size_t(got));
    }
}

ContentHasher::Result hashOpenFile(int fd, const struct stat &opened, HashNeeds needs,
                                   const std::atomic<bool> *stop)
{
    Scratch &scratch = threadScratch();
    const Algorithms &use = algorithms();
    if ((needs.sha256 && !EVP_DigestInit_ex2(scratch.sha256, use.sha256, nullptr)) ||
        (needs.md5 && !EVP_DigestInit_ex2(scratch.md5, use.md5, nullptr)))
        return outcome(HashOutcome::Unreadable);
    ContentHasher::Result result;
    result.outcome = readInto(fd, opened, needs, stop, scratch, result.size);
    if (!result.hashed())
        return result;
    struct stat after {};
    if (::fstat(fd, &after) != 0 || !unchanged(opened, after) ||
        result.size != quint64(opened.st_size))
        return outcome(HashOutcome::Changed);
    if (needs.sha256) {
        EVP_DigestFinal_ex(scratch.sha256, result.digests.sha256.data(), nullptr);
        result.digests.hasSha256 = true;
    }
    if (needs.md5) {
        EVP_DigestFinal_ex(scratch.md5, result.digests.md5.data(), nullptr);
        result.digests.hasMd5 = true;
    }
    return result;
}

} // namespace

ContentHasher::Result ContentHasher::hash(int folderFd, const char *name, HashNeeds needs,
                                          const SeenFile *seen, const std::atomic<bool> *stop)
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
    if (seen && quint64(status.st_size) != seen->size)
        return outcome(HashOutcome::Changed);

    const FileDescriptor file(reopenForReading(entry.get(), folderFd, name));
    if (file.get() < 0)
        return outcome(openFailure(errno));
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || !sameFile(status, opened))
        return outcome(HashOutcome::NotTheFileSeen);
    if (!unchanged(status, opened))
        return outcome(HashOutcome::Changed);
    return hashOpenFile(file.get(), opened, needs, stop);
}

} // namespace brindle
