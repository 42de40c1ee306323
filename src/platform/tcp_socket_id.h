#pragma once

#include <cstdint>

namespace brindle {

// One TCP socket with IPv4 ends, named the way the kernel's socket table
// names it: enough to end exactly that socket, and no later one that reuses
// its addresses and ports. Plain C++, so that the privileged helper that ends
// connections for the program needs no Qt.
struct TcpSocketId {
    bool ipv4MappedIpv6 = false; // an IPv6 socket whose both ends are IPv4-mapped
    std::uint32_t localAddr = 0; // four bytes in network order
    std::uint16_t localPort = 0; // network order
    std::uint32_t remoteAddr = 0;
    std::uint16_t remotePort = 0;
    std::uint32_t interfaceIndex = 0; // 0 unless the socket is bound to a device
    std::uint64_t cookie = 0;         // the kernel's number for this very socket

    friend bool operator==(const TcpSocketId &, const TcpSocketId &) = default;
};

} // namespace brindle
