// The opens the guard's benchmark times, in one process of its own (so that
// the guard holds them): `again FOLDER COUNT` opens, reads and closes the
// folder's files in turn COUNT times in all; `first FOLDER COUNT` writes
// COUNT new files of 4 KB, then opens and reads each once. Prints the
// seconds the timed opens took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFileBytes = 4096;

bool readWhole(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[kFileBytes];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    return true;
}

std::vector<std::string> filesOf(const std::string &folder)
{
    std::vector<std::string> files;
    DIR *listing = ::opendir(folder.c_str());
    if (!listing)
        return files;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_type == DT_REG)
            files.push_back(folder + '/' + entry->d_name);
    }
    ::closedir(listing);
    return files;
}

void writeNewFiles(const std::string &folder, long count)
{
    std::string content(kFileBytes, '\0');
    for (long file = 0; file < count; ++file) {
        content.replace(0, 32, std::to_string(file) + " of a clean file" + std::string(16, ' '));
        const std::string path = folder + "/new-" + std::to_string(file);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != ssize_t(content.size()))
            std::exit(1);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    const long count = std::atol(argv[3]);
    if (mode == "first")
        writeNewFiles(folder, count);
    const std::vector<std::string> files = filesOf(folder);
    if (files.empty())
        return 1;
    const auto start = std::chrono::steady_clock::now();
    for (long open = 0; open < count; ++open) {
        if (!readWhole(files[std::size_t(open) % files.size()]))
            return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", took.count());
    return 0;
}
