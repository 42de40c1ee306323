#include "platform/linux/sock_diag_reply.h"

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace brindle {

namespace {

// ::ffff:a.b.c.d, the form an IPv6 socket gives an IPv4 peer.
bool isIpv4Mapped(const __be32 address[4])
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(address);
    static const unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(bytes, prefix, sizeof prefix) == 0;
}

// One socket's message; false when it is not an IPv4 connection.
bool rowFrom(const inet_diag_msg &message, TcpRow &row)
{
    const inet_diag_sockid &id = message.id;
    if (message.idiag_family == AF_INET6) {
        if (!isIpv4Mapped(id.idiag_src) || !isIpv4Mapped(id.idiag_dst))
            return false;
        row.ipv4MappedIpv6 = true;
        row.dwLocalAddr = id.idiag_src[3];
        row.dwRemoteAddr = id.idiag_dst[3];
    } else if (message.idiag_family == AF_INET) {
        row.dwLocalAddr = id.idiag_src[0];
        row.dwRemoteAddr = id.idiag_dst[0];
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
    row.dwState = message.idiag_state < std::size(states) && message.idiag_state != 0
                      ? states[message.idiag_state]
                      : TcpRow::Closed;
    row.dwLocalPort = id.idiag_sport;
    row.dwRemotePort = id.idiag_dport;
    row.interfaceIndex = id.idiag_if;
    row.cookie = quint64(id.idiag_cookie[0]) | (quint64(id.idiag_cookie[1]) << 32);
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
