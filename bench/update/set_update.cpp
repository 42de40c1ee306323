// One update by the signed set, as the updater makes it with a key set:
//   bench_set_update PROGRAM_FOLDER BASE_URL PASSWORD
// The key is the folder's UpdateKey.txt. Prints the set installed and how
// many files it downloaded.
#include "core/settings_store.h"
#include "definitions/definition_database.h"
#include "update/http_download.h"
#include "update/signed_set_update.h"
#include "update/update_key.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <cstdio>

using namespace brindle;

// Exits with 0 once a set is installed, with 2 when the arguments or the key are unusable, and
// with 1 for every other ending of the update.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER BASE_URL PASSWORD\n", argv[0]);
        return 2;
    }
    // Decoded as a file name, while the URL and password below are taken as UTF-8.
    const QString folder = QFile::decodeName(argv[1]);
    SettingsStore settings(folder);
    const UpdateKey key(settings);
    if (!key.key()) {
        std::fprintf(stderr, "no usable UpdateKey.txt in %s\n", argv[1]);
        return 2;
    }
    DefinitionDatabase database(folder, QString::fromUtf8(argv[3]));
    QNetworkAccessManager network;
    // The same limits are passed three times below, so a change here applies to all three.
    const HttpDownload::Limits limits{60000, 60000, qint64(256) << 20, 30 * 60000};
    SignedSetUpdate update(network, database, QUrl(QString::fromUtf8(argv[2])),
                           {limits, limits, limits});
    // Starts as a failure, and the installed handler alone sets it to 0.
    int code = 1;
    QElapsedTimer clock; // the update alone, without starting the process
    QObject::connect(&update, &SignedSetUpdate::installed, &app,
                     [&](qint64 serial, qint64, qsizetype, qsizetype downloaded) {
                         std::printf("set %lld installed, %lld files downloaded in %lld ms\n",
                                     static_cast<long long>(serial),
                                     static_cast<long long>(downloaded),
                                     static_cast<long long>(clock.elapsed()));
                         code = 0;
                         app.quit();
                     });
    // Leaves the code at 1, so a folder that is already up to date also exits with 1: nothing was
    // installed to be timed.
    const auto stop = [&](const QString &reason) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        app.quit();
    };
    // The handlers are connected before start, since a signal emitted before its connection is
    // lost.
    QObject::connect(&update, &SignedSetUpdate::refused, &app, stop);
    QObject::connect(&update, &SignedSetUpdate::failed, &app, stop);
    QObject::connect(&update, &SignedSetUpdate::missing, &app,
                     [&] { stop(QStringLiteral("no set")); });
    QObject::connect(&update, &SignedSetUpdate::upToDate, &app,
                     [&](qint64) { stop(QStringLiteral("up to date")); });
    clock.start();
    update.start(*key.key());
    // Runs the event loop that the network requests need, until a handler quits it. The handlers
    // hold references to locals here, which outlive the loop.
    app.exec();
    return code;
}
