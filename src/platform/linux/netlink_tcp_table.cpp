#include "platform/linux/netlink_tcp_table.h"

#include "platform/linux/sock_diag_reply.h"
#include "platform/linux/tcp_socket_destroyer.h"

#include <cerrno>
#include <cstring>

#include <linux/capability.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace brindle {

namespace {

// A dump answer is read in pieces of this size; the kernel fills each
// recv() with as many whole messages as fit.
constexpr qsizetype kReceiveBufferSize = 64 * 1024;
// The kernel always answers, but a reader must not hang the program if it
// does not: a generous bound for one recv().
constexpr int kReceiveTimeoutSeconds = 5;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A netlink socket that closes itself.
class DiagSocket {
public:
    DiagSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
    {
        if (m_fd < 0)
            return;
        timeval timeout{kReceiveTimeoutSeconds, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~DiagSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DiagSocket(const DiagSocket &) = delete;
    DiagSocket &operator=(const DiagSocket &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool send(quint16 type, quint16 flags, const inet_diag_req_v2 &request)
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

private:
    int m_fd;
    quint32 m_sequence = 0;
};

inet_diag_req_v2 dumpRequest(quint8 family)
{
    inet_diag_req_v2 request{};
    request.sdiag_family = family;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u; // every state
    return request;
}

// Receives one family's dump into rows; 0 or the errno that stopped it.
int receiveDump(DiagSocket &socket, QList<TcpRow> &rows)
{
    QByteArray buffer(kReceiveBufferSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t received = ::recv(socket.fd(), buffer.data(), size_t(buffer.size()), 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (received == 0)
            return EBADMSG;
        const auto result =
            SockDiagReply::parse(QByteArrayView(buffer.constData(), received), rows);
        if (result.progress == SockDiagReply::Progress::Done)
            return 0;
        if (result.progress == SockDiagReply::Progress::Error)
            return result.error;
    }
}

} // namespace

TcpTable::Read NetlinkTcpTable::read()
{
    Read table;
    DiagSocket socket;
    if (!socket.isOpen()) {
        table.status = Read::Status::TableUnavailable;
        table.reason = errorText(errno);
        return table;
    }
    for (const quint8 family : {quint8(AF_INET), quint8(AF_INET6)}) {
        if (!socket.send(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_DUMP, dumpRequest(family))) {
            table.status = Read::Status::TableUnavailable;
            table.reason = errorText(errno);
            table.rows.clear();
            return table;
        }
        if (const int error = receiveDump(socket, table.rows)) {
            table.status = Read::Status::EntriesUnavailable;
            table.reason = errorText(error);
            table.rows.clear();
            return table;
        }
    }
    return table;
}

TcpTable::Deletion NetlinkTcpTable::deleteRow(const TcpRow &row)
{
    const int error = destroyTcpSocket(row.socketId());
    switch (error) {
    case 0:
        return {Deletion::Outcome::Deleted, {}};
    case ENOENT:
    case ESTALE: // the cookie names a socket that no longer exists
        return {Deletion::Outcome::Gone, errorText(error)};
    case EPERM:
    case EACCES:
        return {Deletion::Outcome::NotPermitted, errorText(error)};
    default:
        return {Deletion::Outcome::Refused, errorText(error)};
    }
}

bool NetlinkTcpTable::mayDeleteRows() const
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective & CAP_TO_MASK(CAP_NET_ADMIN)) != 0;
}

} // namespace brindle
