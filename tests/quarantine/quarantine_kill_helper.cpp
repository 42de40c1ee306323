// Keeps a file in the quarantine, or restores its one item, and kills itself
// with SIGKILL after the given step that changes the disk.
//
//   brindle_quarantine_kill_helper keep|restore QUARANTINE FILE STEP
//
// Exits 0 when the work ended before the step was reached.

#include "quarantine/quarantine_store.h"

#include <QCoreApplication>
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
        std::fputs("usage: brindle_quarantine_kill_helper keep|restore QUARANTINE FILE STEP\n",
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
    const auto items = store.items();
    if (items.size() != 1)
        return 6;
    return store.restore(items.first().id).restored() ? 0 : 7;
}
