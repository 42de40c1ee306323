#include "platform/linux/tcp_socket_destroyer.h"

#include "platform/linux/sock_diag_socket.h"

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace brindle {

namespace {

void putIpv6(const IpAddress &address, __be32 words[4])
{
    const IpAddress::Ipv6Bytes bytes = address.ipv6Bytes();
    std::memcpy(words, bytes.data(), bytes.size());
}

inet_diag_req_v2 destroyRequest(const TcpSocketId &socket)
{
    inet_diag_req_v2 request{};
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    inet_diag_sockid &id = request.id;
    id.idiag_sport = htons(socket.localPort);
    id.idiag_dport = htons(socket.remotePort);
    if (socket.family == TcpSocketId::Family::Ipv4) {
        request.sdiag_family = AF_INET;
        id.idiag_src[0] = socket.localAddress.ipv4();
        id.idiag_dst[0] = socket.remoteAddress.ipv4();
    } else {
        // An IPv4-mapped socket's ends are already held in their IPv6 form.
        request.sdiag_family = AF_INET6;
        putIpv6(socket.localAddress, id.idiag_src);
        putIpv6(socket.remoteAddress, id.idiag_dst);
    }
    id.idiag_if = socket.interfaceIndex;
    id.idiag_cookie[0] = std::uint32_t(socket.cookie);
    id.idiag_cookie[1] = std::uint32_t(socket.cookie >> 32);
    return request;
}

// The acknowledgement of a request: one NLMSG_ERROR message whose error is 0
// for success or a negative errno. Only its leading error number is needed.
int acknowledgement(const char *buffer, ssize_t size)
{
    nlmsghdr header;
    if (size < ssize_t(NLMSG_HDRLEN + sizeof(int)))
        return EBADMSG;
    std::memcpy(&header, buffer, sizeof header);
    if (header.nlmsg_type != NLMSG_ERROR || header.nlmsg_len < NLMSG_HDRLEN + sizeof(int))
        return EBADMSG;
    int error = 0;
    std::memcpy(&error, buffer + NLMSG_HDRLEN, sizeof error);
    return error <= 0 ? -error : EBADMSG;
}

} // namespace

int destroyTcpSocket(const TcpSocketId &socket)
{
    SockDiagSocket diag;
    if (!diag.isOpen() ||
        !diag.send(SOCK_DESTROY, NLM_F_REQUEST | NLM_F_ACK, destroyRequest(socket)))
        return errno;
    // An error acknowledgement repeats the request after its header.
    alignas(nlmsghdr) char answer[NLMSG_SPACE(sizeof(nlmsgerr) + sizeof(inet_diag_req_v2))];
    for (;;) {
        const ssize_t received = ::recv(diag.fd(), answer, sizeof answer, 0);
        if (received >= 0)
            return acknowledgement(answer, received);
        if (errno != EINTR)
            return errno;
    }
}

} // namespace brindle
