// The removal search on its own: every instance of the names under one root,
// one per line, as the removal window would list them.
//   bench_find_instances ROOT NAME...
#include "platform/linux/posix_directory_walker.h"
#include "results/instance_finder.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT NAME...\n", argv[0]);
        return 2;
    }
    QList<brindle::FoundName> names;
    for (int i = 2; i < argc; ++i)
        names.append(brindle::FoundName{QFile::decodeName(argv[i]), QByteArray(argv[i]), {}});
    brindle::PosixDirectoryWalker walker;
    const brindle::ProtectedPaths protectedPaths;
    const std::atomic<bool> cancel{false};
    const QList<brindle::Instance> instances =
        brindle::InstanceFinder(walker, protectedPaths)
            .find({QFile::decodeName(argv[1])}, names, cancel);
    for (const brindle::Instance &instance : instances)
        std::printf("%s\n", instance.file.path.constData());
    return 0;
}
