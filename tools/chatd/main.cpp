// brindle-chatd: a small Live Help server for support staff, so that the chat
// window has someone to talk to. It logs joins and leaves to standard error
// and stops cleanly on SIGINT and SIGTERM.
#include "chat_relay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

using brindle::ChatRelay;

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// SIGINT and SIGTERM arrive as readable data on a descriptor, so the event
// loop ends in an orderly way instead of in a signal handler.
int stopSignalDescriptor()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        return -1;
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

bool parsePositive(const QString &text, int min, int max, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= min && value <= max;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brindle-chatd"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A Live Help chat server for Brindle."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("TCP port to listen on (default 1234, 0: any free port)."),
        QStringLiteral("N"), QStringLiteral("1234"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
        QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption maxClientsOption(QStringLiteral("max-clients"),
                                              QStringLiteral("Most clients at once (default 50)."),
                                              QStringLiteral("N"), QStringLiteral("50"));
    parser.addOptions({portOption, listenOption, maxClientsOption});
    // Not QCommandLineParser::process: it ends a wrong option with status 1,
    // and a bad option is status 2 like every other usage error here.
    if (!parser.parse(QCoreApplication::arguments())) {
        err() << "brindle-chatd: " << parser.errorText() << " See brindle-chatd --help.\n";
        return 2;
    }
    if (parser.isSet(help))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        err() << "brindle-chatd: takes no arguments besides its options\n";
        return 2;
    }

    int port = 0;
    ChatRelay::Limits limits;
    const QHostAddress address(parser.value(listenOption));
    if (!parsePositive(parser.value(portOption), 0, 65535, port)) {
        err() << "brindle-chatd: --port wants a number from 0 to 65535\n";
        return 2;
    }
    if (!parsePositive(parser.value(maxClientsOption), 1, 10000, limits.maxClients)) {
        err() << "brindle-chatd: --max-clients wants a number from 1 to 10000\n";
        return 2;
    }
    if (address.isNull()) {
        err() << "brindle-chatd: --listen wants an IPv4 or IPv6 address\n";
        return 2;
    }

    const int stopFd = stopSignalDescriptor();
    if (stopFd < 0) {
        err() << "brindle-chatd: cannot watch for SIGINT and SIGTERM\n";
        return 2;
    }
    QSocketNotifier stopNotifier(stopFd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] {
        err() << "brindle-chatd: stopping\n";
        err().flush();
        QCoreApplication::quit();
    });

    ChatRelay relay(limits);
    QObject::connect(&relay, &ChatRelay::logLine, &app, [](const QString &line) {
        err() << "brindle-chatd: " << line << '\n';
        err().flush();
    });
    if (!relay.listen(address, quint16(port))) {
        err() << "brindle-chatd: cannot listen on " << address.toString() << ':' << port << ": "
              << relay.errorString() << '\n';
        return 1;
    }
    err() << "brindle-chatd: listening on " << address.toString() << ':' << relay.port() << '\n';
    err().flush();
    const int status = QCoreApplication::exec();
    relay.stop();
    ::close(stopFd);
    return status;
}
