#include "platform/linux/sock_diag_reply.h"

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace brindle {

namespace {

IpAddress addressFrom(const __be32 words[4])
{
    IpAddress::Ipv6Bytes bytes;
    std::memcpy(bytes.data(), words, bytes.size());
    return IpAddress::fromIpv6(bytes);
}

// One socket's message; false when it is neither an IPv4 nor an IPv6 socket.
bool rowFrom(const inet_diag_msg &message, TcpRow &row)
{
    const inet_diag_sockid &id = message.id;
    TcpSocketId &socket = row.socket;
    if (message.idiag_family == AF_INET6) {
        socket.localAddress = addressFrom(id.idiag_src);
        socket.remoteAddress = addressFrom(id.idiag_dst);
        // An IPv6 socket that talks to an IPv4 peer has IPv4-mapped ends.
        const bool mapped = socket.localAddress.isIpv4() && socket.remoteAddress.isIpv4();
        socket.family = mapped ? TcpSocketId::Family::Ipv4MappedIpv6 : TcpSocketId::Family::Ipv6;
    } else if (message.idiag_family == AF_INET) {
        socket.family = TcpSocketId::Family::Ipv4;
        socket.localAddress = IpAddress::fromIpv4(id.idiag_src[0]);
        socket.remoteAddress = IpAddress::fromIpv4(id.idiag_dst[0]);
    } else {
        return false;
    }
    // The kernel's TCP state numbers start at 1 for "established"; the
    // table's own numbering puts "closed" first.
    static const quint32 states[] = {0,
                                     TcpRow::Established,
                                     TcpRow::SynSent,
                                     TcpRow::SynReceived,
                                     TcpRow::FinWait1,
                                     TcpRow::FinWait2,
                                     TcpRow::TimeWait,
                                     TcpRow::Closed,
                                     TcpRow::CloseWait,
                                     TcpRow::LastAck,
                                     TcpRow::Listen,
                                     TcpRow::Closing,
                                     TcpRow::SynReceived}; // 12: a request socket
    row.state = message.idiag_state < std::size(states) && message.idiag_state != 0
                    ? states[message.idiag_state]
                    : TcpRow::Closed;
    socket.localPort = ntohs(id.idiag_sport);
    socket.remotePort = ntohs(id.idiag_dport);
    socket.interfaceIndex = id.idiag_if;
    socket.cookie = quint64(id.idiag_cookie[0]) | (quint64(id.idiag_cookie[1]) << 32);
    return true;
}

// The kernel's errno values run from 1 to MAX_ERRNO.
constexpr int kLargestErrno = 4095;

} // namespace

SockDiagReply::Result SockDiagReply::parse(QByteArrayView buffer, QList<TcpRow> &rows)
{
    const char *data = buffer.data();
    qsizetype left = buffer.size();
    while (left >= qsizetype(sizeof(nlmsghdr))) {
        nlmsghdr header;
        std::memcpy(&header, data, sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || qsizetype(header.nlmsg_len) > left)
            return {Progress::Error, EBADMSG};
        const char *payload = data + NLMSG_HDRLEN;
        const qsizetype payloadSize = qsizetype(header.nlmsg_len) - qsizetype(NLMSG_HDRLEN);

        if (header.nlmsg_type == NLMSG_DONE)
            return {Progress::Done, 0};
        if (header.nlmsg_type == NLMSG_ERROR) {
            nlmsgerr error{};
            if (payloadSize < qsizetype(sizeof error.error))
                return {Progress::Error, EBADMSG};
            std::memcpy(&error.error, payload, sizeof error.error);
            if (error.error == 0) // an acknowledgement
                return {Progress::Done, 0};
            // An errno is a small negative number; anything else (INT_MIN,
            // which has no positive counterpart, among them) is malformed.
            const bool isErrno = error.error < 0 && error.error >= -kLargestErrno;
            return {Progress::Error, isErrno ? -error.error : EBADMSG};
        }
        if (payloadSize >= qsizetype(sizeof(inet_diag_msg))) {
            inet_diag_msg message;
            std::memcpy(&message, payload, sizeof message);
            TcpRow row;
            if (rowFrom(message, row))
                rows.append(row);
        }

        const qsizetype step = qMin(qsizetype(NLMSG_ALIGN(header.nlmsg_len)), left);
        data += step;
        left -= step;
    }
    return {Progress::More, 0};
}

} // namespace brindle
