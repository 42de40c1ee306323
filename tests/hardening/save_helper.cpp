// Repeats one kind of save in a program folder until it is killed: the
// kill-point test sends SIGKILL at spread moments and checks the files.
//
//   brindle_save_helper KIND PROGRAM_FOLDER
//
// Prints "ready" once everything is built, just before the first save.

#include "support/save_kinds.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using brindle::test::SaveKind;
using brindle::test::SaveRun;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    SaveKind kind{};
    if (arguments.size() != 3 || !brindle::test::saveKindFromName(arguments.at(1), &kind)) {
        std::fputs("usage: brindle_save_helper KIND PROGRAM_FOLDER\n", stderr);
        return 2;
    }
    const SaveRun run(kind, arguments.at(2));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int index = 0;; ++index) {
        if (!run.perform(index))
            return 0;
    }
}
