// The yardstick of the scan benchmark: the plainest one-thread walk that does
// the scan's work, getdents64 over every folder and a case-blind search for
// the eleven extensions in every name, counting the names that match. With
// --sizes it also looks at every regular file's size as the scan's walk does
// (one statx, not following a link), the floor of what that look costs.
//   plain_walk FOLDER [--sizes]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool lookAtSizes = false;
unsigned long long sizeTotal = 0;

constexpr std::array<const char *, 11> kExtensions{".exe", ".dll", ".jpg", ".zip", ".wmv", ".avi",
                                                   ".mp3", ".wav", ".bmp", ".txt", ".dat"};

bool matchesAny(const char *name)
{
    for (const char *extension : kExtensions) {
        if (strcasestr(name, extension))
            return true;
    }
    return false;
}

long walk(int folderFd, dev_t device)
{
    long matches = 0;
    std::vector<std::string> subfolders;
    std::vector<char> buffer(128 * 1024);
    for (;;) {
        const long filled = long(getdents64(folderFd, buffer.data(), buffer.size()));
        if (filled <= 0)
            break;
        for (long offset = 0; offset < filled;) {
            const auto *item = reinterpret_cast<const dirent64 *>(buffer.data() + offset);
            offset += item->d_reclen;
            const char *name = item->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            matches += matchesAny(name) ? 1 : 0;
            if (lookAtSizes && item->d_type == DT_REG) {
                struct statx status {};
                if (statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                          STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME,
                          &status) == 0)
                    sizeTotal += status.stx_size;
            }
            if (item->d_type == DT_DIR)
                subfolders.emplace_back(name);
        }
    }
    for (const std::string &name : subfolders) {
        const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        struct stat status {};
        if (fd >= 0 && fstat(fd, &status) == 0 && status.st_dev == device)
            matches += walk(fd, device);
        if (fd >= 0)
            close(fd);
    }
    return matches;
}

} // namespace

int main(int argc, char *argv[])
{
    lookAtSizes = argc == 3 && std::strcmp(argv[2], "--sizes") == 0;
    if (argc != 2 && !lookAtSizes)
        return 2;
    const int fd = open(argv[1], O_RDONLY | O_DIRECTORY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0)
        return 2;
    std::printf("%ld\n", walk(fd, status.st_dev));
    if (lookAtSizes)
        std::printf("%llu bytes\n", sizeTotal);
    close(fd);
    return 0;
}
