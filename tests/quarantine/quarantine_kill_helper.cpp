// Keeps a file in the quarantine (keep-all: every file of a folder, in one
// batch), or restores its one item, and kills itself with SIGKILL after the
// given step that changes the disk.
//
//   brindle_quarantine_kill_helper keep|keep-all|restore QUARANTINE FILE STEP
//
// Exits 0 when the work ended before the step was reached.

#include "quarantine/quarantine_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>

using brindle::QuarantineStore;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fputs(
            "usage: brindle_quarantine_kill_helper keep|keep-all|restore QUARANTINE FILE STEP\n",
            stderr);
        return 2;
    }
    QuarantineStore store(arguments.at(2));
    if (!store.open())
        return 3;
    const int killAt = arguments.at(4).toInt();
    int steps = 0;
    store.setStepObserver([&](QuarantineStore::Step) {
        if (++steps == killAt)
            std::raise(SIGKILL);
    });
    const QByteArray path = QFile::encodeName(arguments.at(3));
    if (arguments.at(1) == QStringLiteral("keep")) {
        struct stat status {};
        if (lstat(path.constData(), &status) != 0)
            return 4;
        const brindle::FileIdentity file{path, quint64(status.st_dev), quint64(status.st_ino)};
        return store.keep(file, QStringLiteral("by name")).kept() ? 0 : 5;
    }
    if (arguments.at(1) == QStringLiteral("keep-all")) {
        QList<QuarantineStore::KeepRequest> requests;
        const QDir folder(arguments.at(3));
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            const QByteArray file = QFile::encodeName(folder.filePath(name));
            struct stat status {};
            if (lstat(file.constData(), &status) != 0)
                return 4;
            requests.append(QuarantineStore::KeepRequest{
                {file, quint64(status.st_dev), quint64(status.st_ino)}, {}});
        }
        for (const auto &kept : store.keepAll(requests)) {
            if (!kept.kept())
                return 5;
        }
        return 0;
    }
    const auto items = store.items();
    if (items.size() != 1)
        return 6;
    return store.restore(items.first().id).restored() ? 0 : 7;
}
