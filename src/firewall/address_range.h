#pragma once

#include "platform/ip_address.h"

#include <QStringView>

#include <optional>

namespace brindle {

// The addresses a blacklist entry names: one address, or a block written in
// CIDR form (an address, a slash and the length of its prefix), IPv4 or IPv6.
// IPv4 addresses are the IPv4-mapped block ::ffff:0:0/96 of the one address
// space (see IpAddress), so 192.0.2.0/24 is ::ffff:192.0.2.0/120 and
// ::ffff:192.0.2.1 is the same entry as 192.0.2.1.
struct AddressRange {
    IpAddress first;
    IpAddress last;

    // The range an entry names, its surrounding blanks already removed:
    //   192.0.2.1            dotted decimal without leading zeros
    //   192.0.2.0/24         a prefix length from 0 to 32
    //   2001:db8::1          any form inet_pton reads (compressed or not,
    //   2001:DB8:0:0::/32      either case, an embedded dotted IPv4 address);
    //   ::ffff:192.0.2.1       a prefix length from 0 to 128
    // Bits set below the prefix length are ignored, as packet filters ignore
    // them: 192.0.2.77/24 is 192.0.2.0/24. Nothing for any other text: host
    // names, comments, a zone index (fe80::1%eth0), a prefix length out of
    // range or written with a sign or a leading zero.
    static std::optional<AddressRange> fromEntry(QStringView entry);
    // The block of the given prefix length around an address.
    static AddressRange block(const IpAddress &address, int prefixLength);

    bool contains(const IpAddress &address) const { return first <= address && address <= last; }

    friend bool operator==(const AddressRange &, const AddressRange &) = default;
};

} // namespace brindle
