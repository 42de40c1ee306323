#include "platform/linux/tcp_socket_destroyer.h"

#include "platform/linux/inet_diag_socket_id.h"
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
        !diag.send(SOCK_DESTROY, NLM_F_REQUEST | NLM_F_ACK, inetDiagRequestFor(socket)))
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
