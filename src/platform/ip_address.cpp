#include "platform/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace brindle {

namespace {

constexpr std::uint64_t kIpv4MappedPrefix = 0xffff00000000u;

// inet_pton reads a NUL-terminated text: a copy, or nothing when the text is
// longer than any address it could read.
template <typename Parsed>
bool presentationToNetwork(int family, std::string_view text, Parsed &parsed)
{
    char terminated[INET6_ADDRSTRLEN];
    if (text.size() >= sizeof terminated || text.find('\0') != std::string_view::npos)
        return false;
    std::memcpy(terminated, text.data(), text.size());
    terminated[text.size()] = '\0';
    return ::inet_pton(family, terminated, &parsed) == 1;
}

std::uint64_t bigEndianHalf(const std::uint8_t *bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

IpAddress IpAddress::fromIpv4(std::uint32_t networkOrder)
{
    return {0, kIpv4MappedPrefix | ntohl(networkOrder)};
}

IpAddress IpAddress::fromIpv6(const Ipv6Bytes &bytes)
{
    return {bigEndianHalf(bytes.data()), bigEndianHalf(bytes.data() + 8)};
}

IpAddress IpAddress::fromIpv4Bytes(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return {0, kIpv4MappedPrefix | (std::uint64_t(a) << 24) | (std::uint64_t(b) << 16) |
                   (std::uint64_t(c) << 8) | d};
}

std::optional<IpAddress> IpAddress::parseIpv4(std::string_view text)
{
    in_addr parsed{};
    if (!presentationToNetwork(AF_INET, text, parsed))
        return std::nullopt;
    return fromIpv4(parsed.s_addr);
}

std::optional<IpAddress> IpAddress::parseIpv6(std::string_view text)
{
    Ipv6Bytes parsed{};
    if (!presentationToNetwork(AF_INET6, text, parsed))
        return std::nullopt;
    return fromIpv6(parsed);
}

std::uint32_t IpAddress::ipv4() const
{
    return htonl(std::uint32_t(low));
}

IpAddress::Ipv6Bytes IpAddress::ipv6Bytes() const
{
    Ipv6Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[std::size_t(i)] = std::uint8_t(high >> (56 - 8 * i));
        bytes[std::size_t(8 + i)] = std::uint8_t(low >> (56 - 8 * i));
    }
    return bytes;
}

std::string IpAddress::text() const
{
    if (!isIpv4())
        return ipv6Text();
    const std::uint32_t address = ipv4();
    char written[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, written, sizeof written);
    return written;
}

std::string IpAddress::ipv6Text() const
{
    const Ipv6Bytes bytes = ipv6Bytes();
    char written[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, bytes.data(), written, sizeof written);
    return written;
}

} // namespace brindle
