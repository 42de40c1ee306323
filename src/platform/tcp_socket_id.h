#pragma once

#include "platform/ip_address.h"

#include <cstdint>

namespace brindle {

// One TCP socket, named the way the kernel's socket table names it: enough
// to end exactly that socket, and no later one that reuses its addresses and
// ports. Plain C++, so that the privileged helper that ends connections for
// the program needs no Qt.
struct TcpSocketId {
    enum class Family : std::uint8_t {
        Ipv4,           // an IPv4 socket
        Ipv4MappedIpv6, // an IPv6 socket whose both ends are IPv4-mapped
        Ipv6,           // an IPv6 socket with IPv6 ends
    };

    Family family = Family::Ipv4;
    IpAddress localAddress;
    std::uint16_t localPort = 0; // the port number (not in network order)
    IpAddress remoteAddress;     // unspecified when there is no remote end
    std::uint16_t remotePort = 0;
    std::uint32_t interfaceIndex = 0; // 0 unless the socket is bound to a device
    std::uint64_t cookie = 0;         // the kernel's number for this very socket

    friend bool operator==(const TcpSocketId &, const TcpSocketId &) = default;
};

} // namespace brindle
