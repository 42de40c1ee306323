#pragma once

#include "platform/tcp_socket_id.h"

namespace brindle {

// Ends one TCP socket through NETLINK_SOCK_DIAG's SOCK_DESTROY: the peer sees
// a reset. The kernel looks the socket up by its addresses, ports and
// interface and ends it only when the cookie is that socket's own, so a
// request for a socket that has closed meanwhile ends nothing, not even a
// newer socket on the same ports. Plain C++: the program and its privileged
// helper both use it.
//
// Returns 0 when the socket was ended, else an errno: ENOENT or ESTALE when
// no socket with that cookie exists, EPERM or EACCES without CAP_NET_ADMIN,
// EOPNOTSUPP from a kernel built without socket destruction.
int destroyTcpSocket(const TcpSocketId &socket);

} // namespace brindle
