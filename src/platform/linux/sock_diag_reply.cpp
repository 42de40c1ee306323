#include "platform/linux/sock_diag_reply.h"

#include "platform/linux/inet_diag_socket_id.h"

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace brindle {

namespace {

// One socket's message; false when it is neither an IPv4 nor an IPv6 socket.
bool rowFrom(const inet_diag_msg &message, TcpRow &row)
{
    if (!socketIdFrom(message, row.socket))
        return false;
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
