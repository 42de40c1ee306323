#pragma once

#include "platform/tcp_table.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brindle::test {

// One real TCP connection on loopback: a listener on the given address, a
// client that connects to it and the accepted server end. On a 127/8 address
// the client connects from 127.0.0.1, over an IPv6 socket with IPv4-mapped
// addresses when asked; on ::1 it connects from ::1.
class LoopbackConnection {
public:
    LoopbackConnection(const QString &serverAddress, bool clientOverIpv6);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection &) = delete;
    LoopbackConnection &operator=(const LoopbackConnection &) = delete;

    bool isOpen() const { return m_server >= 0; }
    QString error() const { return m_error; }
    quint16 serverPort() const { return m_port; }
    quint16 clientPort() const { return m_clientPort; }

    // The client end among the rows of the kernel's table.
    std::optional<TcpRow> clientRow(const QList<TcpRow> &rows) const;

    // Sends a few bytes each way; true when both arrive.
    bool carriesData();
    // Waits for the server end to see the connection reset.
    bool serverSeesReset();
    // Waits for the server end to see the connection end in error:
    // reset by its peer, or its own socket ended (both ends of a connection
    // to a blacklisted ::1 are ended, in whichever order the table lists them).
    bool serverSeesItEnded();

private:
    void listen(const QByteArray &server, bool ipv6);
    void connectOverIpv4(const QByteArray &server);
    void connectOverIpv6(const QByteArray &from, const QByteArray &to);
    void fail(const char *what);

    int m_listener = -1;
    int m_client = -1;
    int m_server = -1;
    IpAddress m_serverAddress;
    quint16 m_port = 0;
    quint16 m_clientPort = 0;
    QString m_error;
};

} // namespace brindle::test
