#pragma once

#include <cstdint>

struct inet_diag_req_v2;

namespace brindle {

// A NETLINK_SOCK_DIAG socket that closes itself. Receiving waits at most a
// few seconds: the kernel always answers, but a reader must not hang if it
// does not. Plain C++, for the program and its privileged helper alike.
class SockDiagSocket {
public:
    SockDiagSocket();
    ~SockDiagSocket();
    SockDiagSocket(const SockDiagSocket &) = delete;
    SockDiagSocket &operator=(const SockDiagSocket &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Sends one request to the kernel; false (errno set) when it did not go whole.
    bool send(std::uint16_t type, std::uint16_t flags, const inet_diag_req_v2 &request);

private:
    int m_fd;
    std::uint32_t m_sequence = 0;
};

} // namespace brindle
