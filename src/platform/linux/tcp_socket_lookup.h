#pragma once

#include "platform/tcp_socket_id.h"

namespace brindle {

// What the kernel's table holds under a socket's name.
struct FoundTcpSocket {
    TcpSocketId socket; // as the kernel describes it, not as it was asked for
    bool listening = false;
};

// Looks one TCP socket up by its addresses, ports, interface and cookie
// (NETLINK_SOCK_DIAG, no dump). The kernel falls back to a listening socket
// on the local port when no connection has those ends, so the socket found
// may differ from the name asked for: the caller judges what is found.
// Needs no right. Plain C++, for the privileged helper.
//
// Returns 0 with found filled, else an errno: ENOENT or ESTALE when no
// socket with that cookie exists.
int lookUpTcpSocket(const TcpSocketId &name, FoundTcpSocket &found);

} // namespace brindle
