#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// An IPv4 or IPv6 address as one 128-bit number, its high half first. An
// IPv4 address is held in its IPv4-mapped form, ::ffff:a.b.c.d, the form in
// which the kernel shows an IPv4 peer of an IPv6 socket: one ordering and one
// range check then serve both families, and an IPv4 connection made over an
// IPv6 socket is the same address as one made over an IPv4 socket. Plain
// C++, so that the privileged helper can use it without Qt.
struct IpAddress {
    using Ipv6Bytes = std::array<std::uint8_t, 16>;

    std::uint64_t high = 0;
    std::uint64_t low = 0;

    static IpAddress fromIpv4(std::uint32_t networkOrder);
    static IpAddress fromIpv6(const Ipv6Bytes &bytes);
    // The address of four bytes in network order, as the kernel stores it.
    static IpAddress fromIpv4Bytes(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

    // Dotted decimal, as inet_pton reads it: four decimal numbers from 0 to
    // 255 without leading zeros. Nothing for any other text.
    static std::optional<IpAddress> parseIpv4(std::string_view text);
    // Any of the usual IPv6 forms inet_pton reads: compressed or not, either
    // letter case, leading zeros in a group, an embedded dotted IPv4 address.
    // No zone index (%eth0), no brackets.
    static std::optional<IpAddress> parseIpv6(std::string_view text);

    // In ::ffff:0:0/96: an IPv4 address.
    bool isIpv4() const { return high == 0 && (low >> 32) == 0xffff; }
    // The IPv4 address in network order; meaningful when isIpv4().
    std::uint32_t ipv4() const;
    Ipv6Bytes ipv6Bytes() const;
    // :: or 0.0.0.0: the remote end of a socket that has none.
    bool isUnspecified() const { return high == 0 && (low == 0 || low == 0xffff00000000u); }

    // As inet_ntop writes it: dotted decimal for an IPv4 address, else the
    // IPv6 text (lower case, the longest run of zero groups compressed).
    std::string text() const;
    std::string ipv6Text() const; // the IPv6 form even of an IPv4 address

    friend bool operator==(const IpAddress &, const IpAddress &) = default;
    // Numeric order. (Written out: moc cannot read <compare>.)
    friend bool operator<(const IpAddress &a, const IpAddress &b)
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
    friend bool operator<=(const IpAddress &a, const IpAddress &b) { return !(b < a); }
};

} // namespace brindle
