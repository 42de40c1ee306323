#include "platform/linux/tcp_socket_lookup.h"

#include "platform/linux/inet_diag_socket_id.h"
#include "platform/linux/sock_diag_socket.h"

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>

namespace brindle {

namespace {

// The kernel's number for a listening socket (TCP_LISTEN).
constexpr unsigned char kKernelListenState = 10;
// The kernel's errno values run from 1 to MAX_ERRNO.
constexpr int kLargestKernelErrno = 4095;

// The answer to one lookup: the socket's message, or an error message.
int answerFrom(const char *buffer, ssize_t size, FoundTcpSocket &found)
{
    nlmsghdr header;
    if (size < ssize_t(NLMSG_HDRLEN + sizeof(int)))
        return EBADMSG;
    std::memcpy(&header, buffer, sizeof header);
    if (header.nlmsg_type == NLMSG_ERROR) {
        int error = 0;
        std::memcpy(&error, buffer + NLMSG_HDRLEN, sizeof error);
        return error < 0 && error >= -kLargestKernelErrno ? -error : EBADMSG;
    }
    if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        size < ssize_t(NLMSG_HDRLEN + sizeof(inet_diag_msg)))
        return EBADMSG;
    inet_diag_msg message;
    std::memcpy(&message, buffer + NLMSG_HDRLEN, sizeof message);
    if (!socketIdFrom(message, found.socket))
        return EBADMSG;
    found.listening = message.idiag_state == kKernelListenState;
    return 0;
}

} // namespace

int lookUpTcpSocket(const TcpSocketId &name, FoundTcpSocket &found)
{
    SockDiagSocket diag;
    if (!diag.isOpen() || !diag.send(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST, inetDiagRequestFor(name)))
        return errno;
    // One message: the socket's record with a few attributes, which a
    // shorter buffer cuts off harmlessly.
    alignas(nlmsghdr) char answer[8192];
    for (;;) {
        const ssize_t received = ::recv(diag.fd(), answer, sizeof answer, 0);
        if (received >= 0)
            return answerFrom(answer, received, found);
        if (errno != EINTR)
            return errno;
    }
}

} // namespace brindle
