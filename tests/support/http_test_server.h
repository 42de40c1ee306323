#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace brindle::test {

// A small HTTP/1.1 server on 127.0.0.1 that answers each path as scripted,
// well or badly: any status, a body cut short, a wrong Content-Length, a
// body dripped out slowly, or no answer at all. Every answer closes its
// connection.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        bool sendContentLength = true;
        qint64 contentLength = -1; // -1: the body's real length
        qint64 cutAfter = -1;      // close after this many body bytes; -1: send it all
        int dripIntervalMs = 0;    // > 0: one chunk of dripChunk bytes per interval
        int dripChunk = 1;
        bool neverAnswer = false;
        QByteArray location = {};     // sent as a Location header when not empty
        QByteArray extraHeaders = {}; // header lines, each ending in CR LF
    };

    explicit HttpTestServer(QObject *parent = nullptr);

    // The base URL whose files are served: "http://127.0.0.1:<port>/updates".
    QUrl baseUrl() const;
    void serve(const QString &fileName, const Reply &reply);
    // One reply per request, in turn; the last one answers every later request.
    void serveInTurn(const QString &fileName, const QList<Reply> &replies);
    int requestsFor(const QString &fileName) const { return m_requests.value(fileName); }
    // When each request for the file came, in milliseconds since the server began.
    QList<qint64> requestTimes(const QString &fileName) const { return m_times.value(fileName); }

private:
    void onConnection();
    void onRequestBytes(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &fileName);
    static void drip(QTcpSocket *socket, QByteArray body, int chunk, int intervalMs);

    QTcpServer m_server;
    QHash<QString, QList<Reply>> m_replies;
    QHash<QString, int> m_requests;
    QHash<QString, QList<qint64>> m_times;
    QElapsedTimer m_clock;
};

} // namespace brindle::test

// Replies are the rows of data-driven tests.
Q_DECLARE_METATYPE(brindle::test::HttpTestServer::Reply)
