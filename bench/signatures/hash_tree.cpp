// The content check of the scans over a tree, as fast as it goes: the real
// walker lists the tree, and worker threads take its regular files one by
// one, look their size up in the index of the hash lists and, where it fits,
// hash them with libcrypto and match them.
//   bench_hash_tree TREE SIGNATURES_FOLDER [THREADS] [--print]
// --print writes "HASH  PATH" for every file hashed, as sha256sum does, so
// that the script can check both computed the same hashes.
#include "platform/linux/posix_directory_walker.h"
#include "signatures/content_check.h"
#include "signatures/signature_folder.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace brindle;

class RegularFiles final : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override
    {
        if (entry.kind == WalkEntry::Kind::RegularFile)
            paths.push_back(entry.fullPath());
    }
    std::vector<QByteArray> paths;
};

struct Tally {
    std::atomic<long> hashed{0};
    std::atomic<long> matched{0};
    std::mutex printing;
};

void checkFiles(const ContentCheck &check, const std::vector<QByteArray> &paths,
                std::atomic<std::size_t> &next, bool print, Tally &tally)
{
    for (std::size_t i = next++; i < paths.size(); i = next++) {
        struct stat status {};
        if (::lstat(paths[i].constData(), &status) != 0 ||
            !check.wantsSize(quint64(status.st_size)))
            continue;
        const SeenFile seen{quint64(status.st_dev), quint64(status.st_ino),
                            quint64(status.st_size)};
        const ContentCheck::Result result = check.check(AT_FDCWD, paths[i].constData(), seen);
        if (result.outcome != ContentHasher::Outcome::Hashed)
            continue;
        ++tally.hashed;
        if (result.matchId != 0)
            ++tally.matched;
        if (print) {
            // Only the check's own hash is printed: hash again to show it.
            const auto hashed = ContentHasher::hash(AT_FDCWD, paths[i].constData(), {true, false});
            const QByteArray hex =
                QByteArray(reinterpret_cast<const char *>(hashed.digests.sha256.data()), 32)
                    .toHex();
            const std::lock_guard lock(tally.printing);
            std::printf("%s  %s\n", hex.constData(), paths[i].constData());
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_hash_tree TREE SIGNATURES_FOLDER [THREADS] [--print]\n");
        return 2;
    }
    const int threads = argc > 3 && argv[3][0] != '-' ? std::max(1, std::atoi(argv[3])) : 2;
    const bool print = QByteArray(argv[argc - 1]) == "--print";
    const SignatureLoad load = SignatureFolder::load(QFile::decodeName(argv[2]));
    for (const QString &line : load.statusLines())
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    RegularFiles files;
    PosixDirectoryWalker walker;
    walker.walk(QByteArray(argv[1]), files);

    const ContentCheck check(*load.index);
    std::atomic<std::size_t> next{0};
    Tally tally;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&] { checkFiles(check, files.paths, next, print, tally); });
    for (std::thread &worker : workers)
        worker.join();
    std::fprintf(stderr, "%zu files, %ld hashed, %ld matched, %zu signatures in %zu bytes\n",
                 files.paths.size(), tally.hashed.load(), tally.matched.load(),
                 load.index->signatureCount(), load.index->memoryBytes());
    return 0;
}
