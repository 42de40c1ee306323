#include "platform/linux/sock_diag_socket.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace brindle {

namespace {

constexpr int kReceiveTimeoutSeconds = 5;

} // namespace

SockDiagSocket::SockDiagSocket()
    : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
{
    if (m_fd < 0)
        return;
    timeval timeout{kReceiveTimeoutSeconds, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

SockDiagSocket::~SockDiagSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SockDiagSocket::send(std::uint16_t type, std::uint16_t flags, const inet_diag_req_v2 &request)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = type;
    message.header.nlmsg_flags = flags;
    message.header.nlmsg_seq = ++m_sequence;
    message.request = request;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent = ::sendto(m_fd, &message, sizeof message, 0,
                                  reinterpret_cast<sockaddr *>(&kernel), sizeof kernel);
    return sent == ssize_t(sizeof message);
}

} // namespace brindle
