/*
 * Translates between TcpSocketId and the kernel's inet_diag records, in both directions. Ports are
 * swapped between host and network order, while addresses are copied as they stand. The cookie is
 * split into two 32-bit words on the way out and joined on the way back, so both functions must
 * keep the same word order.
 */
#include "platform/linux/inet_diag_socket_id.h"

#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

namespace brindle {

namespace {

void putIpv6(const IpAddress &address, __be32 words[4])
{
    const IpAddress::Ipv6Bytes bytes = address.ipv6Bytes();
    std::memcpy(words, bytes.data(), bytes.size());
}

IpAddress addressFrom(const __be32 words[4])
{
    IpAddress::Ipv6Bytes bytes;
    std::memcpy(bytes.data(), words, bytes.size());
    return IpAddress::fromIpv6(bytes);
}

} // namespace

inet_diag_req_v2 inetDiagRequestFor(const TcpSocketId &socket)
{
    inet_diag_req_v2 request{};
    request.sdiag_protocol = IPPROTO_TCP;
    // All state bits are set, so the socket's TCP state does not narrow the request.
    request.idiag_states = ~0u;
    inet_diag_sockid &id = request.id;
    id.idiag_sport = htons(socket.localPort);
    id.idiag_dport = htons(socket.remotePort);
    if (socket.family == TcpSocketId::Family::Ipv4) {
        request.sdiag_family = AF_INET;
        // An IPv4 address fills only the first word; the other three stay zero from the
        // initialisation above.
        id.idiag_src[0] = socket.localAddress.ipv4();
        id.idiag_dst[0] = socket.remoteAddress.ipv4();
    } else {
        // An IPv4-mapped socket's ends are already held in their IPv6 form.
        request.sdiag_family = AF_INET6;
        putIpv6(socket.localAddress, id.idiag_src);
        putIpv6(socket.remoteAddress, id.idiag_dst);
    }
    id.idiag_if = socket.interfaceIndex;
    // Low half first: 0x1122334455667788 gives 0x55667788, then 0x11223344.
    id.idiag_cookie[0] = std::uint32_t(socket.cookie);
    id.idiag_cookie[1] = std::uint32_t(socket.cookie >> 32);
    return request;
}

bool socketIdFrom(const inet_diag_msg &message, TcpSocketId &socket)
{
    const inet_diag_sockid &id = message.id;
    if (message.idiag_family == AF_INET6) {
        socket.localAddress = addressFrom(id.idiag_src);
        socket.remoteAddress = addressFrom(id.idiag_dst);
        // An IPv6 socket that talks to an IPv4 peer has IPv4-mapped ends.
        const bool mapped = socket.localAddress.isIpv4() && socket.remoteAddress.isIpv4();
        // Both ends must be IPv4; with just one such end the socket stays plain IPv6.
        socket.family = mapped ? TcpSocketId::Family::Ipv4MappedIpv6 : TcpSocketId::Family::Ipv6;
    } else if (message.idiag_family == AF_INET) {
        socket.family = TcpSocketId::Family::Ipv4;
        socket.localAddress = IpAddress::fromIpv4(id.idiag_src[0]);
        socket.remoteAddress = IpAddress::fromIpv4(id.idiag_dst[0]);
    } else {
        // Nothing has been written to socket yet, so the caller's value is unchanged.
        return false;
    }
    socket.localPort = ntohs(id.idiag_sport);
    socket.remotePort = ntohs(id.idiag_dport);
    socket.interfaceIndex = id.idiag_if;
    // The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    socket.cookie = std::uint64_t(id.idiag_cookie[0]) | (std::uint64_t(id.idiag_cookie[1]) << 32);
    return true;
}

} // namespace brindle
