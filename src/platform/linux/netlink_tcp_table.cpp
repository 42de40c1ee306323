#include "platform/linux/netlink_tcp_table.h"

#include "platform/linux/sock_diag_reply.h"
#include "platform/linux/sock_diag_socket.h"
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
#include <unistd.h>

namespace brindle {

namespace {

// A dump answer is read in pieces of this size; the kernel fills each
// recv() with as many whole messages as fit.
constexpr qsizetype kReceiveBufferSize = 64 * 1024;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

inet_diag_req_v2 dumpRequest(quint8 family)
{
    inet_diag_req_v2 request{};
    request.sdiag_family = family;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u; // every state
    return request;
}

// Receives one family's dump into rows; 0 or the errno that stopped it.
int receiveDump(SockDiagSocket &socket, QList<TcpRow> &rows)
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
    SockDiagSocket socket;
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
    const int error = destroyTcpSocket(row.socket);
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
