// libFuzzer target for what the updater takes from an HTTP response: any bytes
// a server sends are answered by exactly one of finished() and failed(); a
// finished download had a status line and headers first, its body is all the
// chunks handed on, no longer than the limit, and as long as its
// Content-Length says; and the server-address check takes whatever body came.
//
// The response goes through Qt's real HTTP client over a loopback socket. The
// network manager is pointed at the loopback server as its proxy, so that a
// redirect to any other host is asked of the same server and nothing leaves
// the machine.

#include "update/http_download.h"
#include "update/update_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <cstdlib>

using brindle::HttpDownload;

namespace {

constexpr qint64 kMaxBody = 1024;

// Answers every request with the same bytes and then closes the connection.
class ScriptedServer : public QObject {
public:
    ScriptedServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            std::abort();
        connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::accept);
    }

    quint16 port() const { return m_server.serverPort(); }
    void setResponse(QByteArray response) { m_response = std::move(response); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request is read whole before the answer goes out.
                const QByteArray request =
                    socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                socket->write(m_response);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QByteArray m_response;
};

struct Outcome {
    int started = 0;
    int finished = 0;
    int failed = 0;
    QByteArray body;
};

Outcome download(ScriptedServer &server, const QByteArray &response)
{
    server.setResponse(response);
    QNetworkAccessManager network;
    network.setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
    HttpDownload request(network, QUrl(QStringLiteral("http://updates.invalid/ServerIP.txt")),
                         {2000, 2000, kMaxBody, 4000});
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(&request, &HttpDownload::responseStarted, &loop, [&] {
        if (outcome.started++ || outcome.finished || outcome.failed)
            std::abort();
    });
    QObject::connect(&request, &HttpDownload::dataAvailable, &loop, [&](const QByteArray &chunk) {
        if (!outcome.started)
            std::abort();
        outcome.body += chunk;
    });
    QObject::connect(&request, &HttpDownload::finished, &loop, [&] {
        ++outcome.finished;
        loop.quit();
    });
    QObject::connect(&request, &HttpDownload::failed, &loop, [&](const QString &reason) {
        if (reason.isEmpty())
            std::abort();
        ++outcome.failed;
        loop.quit();
    });
    request.start();
    loop.exec(); // the download's own watchdog must end it; libFuzzer reports a hang
    if (outcome.finished + outcome.failed != 1)
        std::abort();
    if (outcome.finished) {
        if (!outcome.started || outcome.body.size() != request.receivedBytes() ||
            outcome.body.size() > kMaxBody ||
            (request.contentLength() >= 0 && request.contentLength() != outcome.body.size()))
            std::abort();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_http_response";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static ScriptedServer server;

    const QByteArray response(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Outcome outcome = download(server, response);
    if (const std::optional<QString> host =
            brindle::ServerAddressFile::plausibleAddress(outcome.body)) {
        if (host->isEmpty() || host->size() > 253)
            std::abort();
    }
    // Let the replies and sockets of this run go before the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return 0;
}
