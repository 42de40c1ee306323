/*
 * Makes one TCP connection between sockets of a single process and lets a test find it, use it and
 * watch it end. The constructor does the work in a fixed order: listen, connect, accept. One
 * thread is enough, because the kernel completes the handshake for a listening socket, so connect
 * returns before accept4 is called. The kernel picks both ports, and they are read back for
 * clientRow to match. m_server stays -1 unless every step worked, so check isOpen before
 * carriesData or serverSeesReset.
 */
#include "loopback_connection.h"

#include "support/event_deadline.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brindle::test {

namespace {

sockaddr_in ipv4(const char *address, quint16 port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &socketAddress.sin_addr);
    return socketAddress;
}

sockaddr_in6 mapped(const char *address, quint16 port)
{
    sockaddr_in6 socketAddress{};
    socketAddress.sin6_family = AF_INET6;
    socketAddress.sin6_port = htons(port);
    const QByteArray text = QByteArray("::ffff:") + address;
    ::inet_pton(AF_INET6, text.constData(), &socketAddress.sin6_addr);
    return socketAddress;
}

// poll also reports errors and hang-ups that were not asked for, so a reset ends the wait too, and
// serverSeesReset relies on that. A timeout gives 0 and a failure -1, both false here.
bool waitReadable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, brindle::test::deadlineMs()) == 1;
}

} // namespace

LoopbackConnection::LoopbackConnection(const QString &serverAddress, bool clientOverIpv6)
{
    const QByteArray server = serverAddress.toLatin1();
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in listenAt = ipv4(server.constData(), 0);
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&listenAt), sizeof listenAt) != 0 ||
        ::listen(m_listener, 4) != 0) {
        fail("listen");
        return;
    }
    socklen_t length = sizeof listenAt;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&listenAt), &length);
    m_port = ntohs(listenAt.sin_port);
    // Stays in network byte order, unlike m_port, so clientRow converts only the ports.
    m_serverAddress = listenAt.sin_addr.s_addr;

    if (clientOverIpv6) {
        m_client = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 from = mapped("127.0.0.1", 0);
        sockaddr_in6 to = mapped(server.constData(), m_port);
        if (m_client < 0 ||
            ::bind(m_client, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
            ::connect(m_client, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            fail("connect over IPv6");
            return;
        }
        length = sizeof from;
        ::getsockname(m_client, reinterpret_cast<sockaddr *>(&from), &length);
        m_clientPort = ntohs(from.sin6_port);
    } else {
        m_client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from = ipv4("127.0.0.1", 0);
        sockaddr_in to = ipv4(server.constData(), m_port);
        if (m_client < 0 ||
            ::bind(m_client, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
            ::connect(m_client, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            fail("connect");
            return;
        }
        length = sizeof from;
        ::getsockname(m_client, reinterpret_cast<sockaddr *>(&from), &length);
        m_clientPort = ntohs(from.sin_port);
    }
    m_server = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_server < 0)
        fail("accept");
}

LoopbackConnection::~LoopbackConnection()
{
    for (const int fd : {m_server, m_client, m_listener}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// The table can list both ends, with their ports swapped. With the server on 40000 and the client
// on 50000, the client's row has remote port 40000 and local port 50000.
std::optional<TcpRow> LoopbackConnection::clientRow(const QList<TcpRow> &rows) const
{
    for (const TcpRow &row : rows) {
        if (row.dwRemoteAddr == m_serverAddress && row.dwRemotePort == htons(m_port) &&
            row.dwLocalPort == htons(m_clientPort))
            return row;
    }
    return std::nullopt;
}

bool LoopbackConnection::carriesData()
{
    char buffer[8];
    // MSG_NOSIGNAL makes sending on a broken connection fail with an error; otherwise SIGPIPE
    // would end the whole test program.
    if (::send(m_client, "ping", 4, MSG_NOSIGNAL) != 4 || !waitReadable(m_server) ||
        ::recv(m_server, buffer, sizeof buffer, 0) != 4)
        return false;
    return ::send(m_server, "pong", 4, MSG_NOSIGNAL) == 4 && waitReadable(m_client) &&
           ::recv(m_client, buffer, sizeof buffer, 0) == 4;
}

// An orderly close makes recv return 0 and so gives false. Ask once for each reset: the kernel
// hands out a pending socket error a single time.
bool LoopbackConnection::serverSeesReset()
{
    char buffer[8];
    return waitReadable(m_server) && ::recv(m_server, buffer, sizeof buffer, 0) < 0 &&
           errno == ECONNRESET;
}

// Builds the text first, because close may change errno.
void LoopbackConnection::fail(const char *what)
{
    m_error = QString::fromLatin1(what) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
    if (m_server >= 0)
        ::close(m_server);
    m_server = -1;
}

} // namespace brindle::test
