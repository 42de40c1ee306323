#pragma once

#include "support/event_deadline.h"

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

namespace brindle::test {

// A chat server on loopback whose every move the test makes: it accepts
// connections, records what each one sends, and writes, closes or resets on
// command.
class ScriptedPeer : public QObject {
    Q_OBJECT
public:
    ScriptedPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_connection = socket;
                ++connections;
                received.clear();
                connect(socket, &QIODevice::readyRead, this,
                        [this, socket] { received += socket->readAll(); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }
    QTcpSocket *connection() const { return m_connection; }
    bool waitForConnections(int count) const
    {
        return waitUntil([&] { return connections >= count && m_connection; });
    }
    bool waitForBytes(const QByteArray &expected) const
    {
        return waitUntil([&] { return received == expected; });
    }
    void send(const QByteArray &bytes)
    {
        m_connection->write(bytes);
        m_connection->flush();
    }
    void close() { m_connection->disconnectFromHost(); }
    void reset()
    {
        // Lingering off: closing sends a reset instead of an orderly close.
        const linger off{1, 0};
        ::setsockopt(int(m_connection->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off,
                     sizeof off);
        m_connection->abort();
    }

    int connections = 0;
    QByteArray received; // of the latest connection

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_connection;
};

} // namespace brindle::test
