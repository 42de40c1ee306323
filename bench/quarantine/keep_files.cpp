// Keeps every file of a folder in a quarantine in one batch, as the removal
// does with what "Delete ALL Infections" takes.
//   bench_keep_files QUARANTINE FOLDER
#include "quarantine/quarantine_store.h"

#include <QDir>
#include <QFile>

#include <QList>

#include <cstdio>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s QUARANTINE FOLDER\n", argv[0]);
        return 2;
    }
    brindle::QuarantineStore::Bounds bounds;
    bounds.diskPercent = 100; // the bench measures the moves, not the bound
    brindle::QuarantineStore store(QFile::decodeName(argv[1]), bounds);
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.errorString()));
        return 1;
    }
    const QDir folder(QFile::decodeName(argv[2]));
    QList<brindle::QuarantineStore::KeepRequest> requests;
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat status {};
        if (lstat(path.constData(), &status) == 0)
            requests.append(brindle::QuarantineStore::KeepRequest{
                {path, quint64(status.st_dev), quint64(status.st_ino)}, {}});
    }
    const auto results = store.keepAll(requests);
    int failed = 0;
    for (qsizetype index = 0; index < results.size(); ++index) {
        if (!results.at(index).kept()) {
            std::fprintf(stderr, "%s: %s\n", requests.at(index).file.path.constData(),
                         qPrintable(results.at(index).reason));
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
