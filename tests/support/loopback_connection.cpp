#include "support/loopback_connection.h"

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

// An IPv6 address; a dotted IPv4 address in its IPv4-mapped form.
sockaddr_in6 ipv6(const QByteArray &address, quint16 port)
{
    sockaddr_in6 socketAddress{};
    socketAddress.sin6_family = AF_INET6;
    socketAddress.sin6_port = htons(port);
    const QByteArray text = address.contains(':') ? address : QByteArray("::ffff:") + address;
    ::inet_pton(AF_INET6, text.constData(), &socketAddress.sin6_addr);
    return socketAddress;
}

// The data or the reset has been sent when this is asked; the deadline is
// reached only when it never comes.
bool waitReadable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, brindle::test::deadlineMs()) == 1;
}

template <typename Address> bool bindTo(int fd, const Address &address)
{
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

template <typename Address> bool connectTo(int fd, const Address &address)
{
    return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

template <typename Address> Address boundAddress(int fd)
{
    Address address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return address;
}

} // namespace

LoopbackConnection::LoopbackConnection(const QString &serverAddress, bool clientOverIpv6)
{
    const QByteArray server = serverAddress.toLatin1();
    const bool ipv6Server = server.contains(':');
    listen(server, ipv6Server);
    if (!m_error.isEmpty())
        return;
    if (ipv6Server)
        connectOverIpv6("::1", server);
    else if (clientOverIpv6)
        connectOverIpv6("127.0.0.1", server);
    else
        connectOverIpv4(server);
    if (!m_error.isEmpty())
        return;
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

void LoopbackConnection::listen(const QByteArray &server, bool ipv6Server)
{
    m_listener = ::socket(ipv6Server ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listening = m_listener >= 0 &&
                           (ipv6Server ? bindTo(m_listener, ipv6(server, 0))
                                       : bindTo(m_listener, ipv4(server.constData(), 0))) &&
                           ::listen(m_listener, 4) == 0;
    if (!listening) {
        fail("listen");
        return;
    }
    if (ipv6Server) {
        const auto bound = boundAddress<sockaddr_in6>(m_listener);
        m_port = ntohs(bound.sin6_port);
        IpAddress::Ipv6Bytes bytes;
        std::memcpy(bytes.data(), &bound.sin6_addr, bytes.size());
        m_serverAddress = IpAddress::fromIpv6(bytes);
    } else {
        const auto bound = boundAddress<sockaddr_in>(m_listener);
        m_port = ntohs(bound.sin_port);
        m_serverAddress = IpAddress::fromIpv4(bound.sin_addr.s_addr);
    }
}

void LoopbackConnection::connectOverIpv4(const QByteArray &server)
{
    m_client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_client < 0 || !bindTo(m_client, ipv4("127.0.0.1", 0)) ||
        !connectTo(m_client, ipv4(server.constData(), m_port))) {
        fail("connect");
        return;
    }
    m_clientPort = ntohs(boundAddress<sockaddr_in>(m_client).sin_port);
}

void LoopbackConnection::connectOverIpv6(const QByteArray &from, const QByteArray &to)
{
    m_client = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_client < 0 || !bindTo(m_client, ipv6(from, 0)) ||
        !connectTo(m_client, ipv6(to, m_port))) {
        fail("connect over IPv6");
        return;
    }
    m_clientPort = ntohs(boundAddress<sockaddr_in6>(m_client).sin6_port);
}

std::optional<TcpRow> LoopbackConnection::clientRow(const QList<TcpRow> &rows) const
{
    for (const TcpRow &row : rows) {
        if (row.socket.remoteAddress == m_serverAddress && row.socket.remotePort == m_port &&
            row.socket.localPort == m_clientPort)
            return row;
    }
    return std::nullopt;
}

bool LoopbackConnection::carriesData()
{
    char buffer[8];
    if (::send(m_client, "ping", 4, MSG_NOSIGNAL) != 4 || !waitReadable(m_server) ||
        ::recv(m_server, buffer, sizeof buffer, 0) != 4)
        return false;
    return ::send(m_server, "pong", 4, MSG_NOSIGNAL) == 4 && waitReadable(m_client) &&
           ::recv(m_client, buffer, sizeof buffer, 0) == 4;
}

bool LoopbackConnection::serverSeesReset()
{
    char buffer[8];
    return waitReadable(m_server) && ::recv(m_server, buffer, sizeof buffer, 0) < 0 &&
           errno == ECONNRESET;
}

bool LoopbackConnection::serverSeesItEnded()
{
    char buffer[8];
    return waitReadable(m_server) && ::recv(m_server, buffer, sizeof buffer, 0) < 0 &&
           (errno == ECONNRESET || errno == ECONNABORTED);
}

void LoopbackConnection::fail(const char *what)
{
    m_error = QString::fromLatin1(what) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
    if (m_server >= 0)
        ::close(m_server);
    m_server = -1;
}

} // namespace brindle::test
