#include "support/http_test_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace brindle::test {

namespace {
const QByteArray kHeaderEnd = "\r\n\r\n";
}

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

QUrl HttpTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/updates").arg(m_server.serverPort()));
}

void HttpTestServer::serve(const QString &fileName, const Reply &reply)
{
    m_replies.insert(fileName, {reply});
}

void HttpTestServer::serveInTurn(const QString &fileName, const QList<Reply> &replies)
{
    m_replies.insert(fileName, replies);
}

void HttpTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequestBytes(socket); });
    }
}

void HttpTestServer::onRequestBytes(QTcpSocket *socket)
{
    // The request is read whole before it is answered; its bytes collect in
    // the socket until the blank line that ends the headers has arrived.
    const QByteArray seen = socket->peek(socket->bytesAvailable());
    if (!seen.contains(kHeaderEnd))
        return;
    socket->readAll();
    const QList<QByteArray> requestLine = seen.left(seen.indexOf("\r\n")).split(' ');
    const QString path = QString::fromLatin1(requestLine.value(1));
    answer(socket, path.section(u'/', -1));
}

void HttpTestServer::answer(QTcpSocket *socket, const QString &fileName)
{
    ++m_requests[fileName];
    m_times[fileName].append(m_clock.elapsed());
    QList<Reply> &turns = m_replies[fileName];
    if (turns.isEmpty())
        turns.append(Reply{404, "not here", "text/plain"});
    const Reply reply = turns.size() > 1 ? turns.takeFirst() : turns.constFirst();
    if (reply.neverAnswer)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.sendContentLength) {
        const qint64 length = reply.contentLength >= 0 ? reply.contentLength : reply.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    if (!reply.location.isEmpty())
        head += "Location: " + reply.location + "\r\n";
    head += reply.extraHeaders;
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray body = reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body;
    if (reply.dripIntervalMs > 0) {
        drip(socket, body, reply.dripChunk, reply.dripIntervalMs);
        return;
    }
    socket->write(body);
    socket->disconnectFromHost(); // after what is written has gone out
}

void HttpTestServer::drip(QTcpSocket *socket, QByteArray body, int chunk, int intervalMs)
{
    auto *timer = new QTimer(socket);
    timer->setInterval(intervalMs);
    QPointer<QTcpSocket> guarded(socket);
    connect(timer, &QTimer::timeout, socket, [guarded, timer, body, chunk]() mutable {
        if (!guarded)
            return;
        guarded->write(body.left(chunk));
        body.remove(0, chunk);
        if (body.isEmpty()) {
            timer->stop();
            guarded->disconnectFromHost();
        }
    });
    timer->start();
}

} // namespace brindle::test
