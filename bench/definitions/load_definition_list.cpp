// Loads the DefinitionList of a program folder as the program does at start,
// for timing against mdb-export of the same table. Prints the entry count.

#include "definitions/definition_database.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(
            stderr,
            "usage: bench_load_definition_list PROGRAM_FOLDER (password in BRINDLE_DB_PASSWORD)\n");
        return 2;
    }
    const brindle::DefinitionDatabase database(arguments.at(1),
                                               qEnvironmentVariable("BRINDLE_DB_PASSWORD"));
    QStringList definitions;
    QString error;
    if (!database.loadDefinitionList(definitions, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(definitions.size()));
    return 0;
}
