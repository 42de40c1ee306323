// The removal search on its own: every instance of the names under one root,
// one per line, as the removal window would list them. A NAME of the form
// sha256:HEX:SIZE stands for a detection by that content instead.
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
    QList<brindle::Detection> problems;
    for (int i = 2; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        brindle::Detection problem{
            brindle::FoundName{QFile::decodeName(argument), argument, {}}, {}, {}, {}};
        const QList<QByteArray> parts = argument.split(':');
        if (parts.size() == 3 && parts.first() == "sha256") {
            brindle::ContentSignature signature;
            signature.kind = brindle::HashKind::Sha256;
            signature.digest = QByteArray::fromHex(parts.at(1));
            signature.size = parts.at(2).toULongLong();
            problem.evidence = brindle::ContentMatch{signature};
        }
        problems.append(problem);
    }
    brindle::PosixDirectoryWalker walker;
    const brindle::ProtectedPaths protectedPaths;
    const std::atomic<bool> cancel{false};
    const QList<brindle::Instance> instances =
        brindle::InstanceFinder(walker, protectedPaths)
            .find({QFile::decodeName(argv[1])}, problems, cancel);
    for (const brindle::Instance &instance : instances)
        std::printf("%s\n", instance.file.path.constData());
    return 0;
}
