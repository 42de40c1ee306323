#pragma once

#include "platform/tcp_socket_id.h"

#include <linux/inet_diag.h>

namespace brindle {

// The two directions between a TcpSocketId and the kernel's inet_diag
// records, the same for reading the table, looking one socket up and ending
// it. Plain C++, for the program and its privileged helper alike.

// A request naming exactly that socket (its cookie included), for a lookup
// or SOCK_DESTROY.
inet_diag_req_v2 inetDiagRequestFor(const TcpSocketId &socket);
// The socket a message describes; false when it is neither an IPv4 nor an
// IPv6 socket. An AF_INET6 socket whose both ends are IPv4-mapped is an IPv4
// connection made over an IPv6 socket, and marked so.
bool socketIdFrom(const inet_diag_msg &message, TcpSocketId &socket);

} // namespace brindle
