#include "firewall/address_range.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace brindle {

namespace {

// Longer than any address with a prefix length ("ffff:...:255.255.255.255/128"
// is 49 characters): a longer entry is no address, however long it is.
constexpr qsizetype kLongestEntry = 64;
constexpr int kIpv4PrefixInIpv6 = 96;

// The mask of a prefix length over one 64-bit half that starts at bit `from`.
std::uint64_t halfMask(int prefixLength, int from)
{
    const int bits = std::clamp(prefixLength - from, 0, 64);
    return bits == 0 ? 0 : ~std::uint64_t(0) << (64 - bits);
}

// A prefix length in its one written form: decimal digits without a leading
// zero, at most `maximum`.
std::optional<int> prefixLength(std::string_view text, int maximum)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    unsigned value = 0; // unsigned: a sign is no digit
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > unsigned(maximum))
        return std::nullopt;
    return int(value);
}

} // namespace

AddressRange AddressRange::block(const IpAddress &address, int prefixLength)
{
    const std::uint64_t highMask = halfMask(prefixLength, 0);
    const std::uint64_t lowMask = halfMask(prefixLength, 64);
    return {{address.high & highMask, address.low & lowMask},
            {address.high | ~highMask, address.low | ~lowMask}};
}

std::optional<AddressRange> AddressRange::fromEntry(QStringView entry)
{
    // Said as a range, not isEmpty(), so that the compiler knows the length
    // below is positive when it looks into the buffer.
    if (entry.size() <= 0 || entry.size() > kLongestEntry)
        return std::nullopt;
    char ascii[kLongestEntry] = {};
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const char16_t c = entry.at(i).unicode();
        if (c == 0 || c > 0x7e)
            return std::nullopt;
        ascii[i] = char(c);
    }
    const std::string_view text(ascii, std::size_t(entry.size()));
    const std::size_t slash = text.find('/');
    const std::string_view addressText = text.substr(0, slash);
    const bool ipv6 = addressText.find(':') != std::string_view::npos;
    const auto address =
        ipv6 ? IpAddress::parseIpv6(addressText) : IpAddress::parseIpv4(addressText);
    if (!address)
        return std::nullopt;
    if (slash == std::string_view::npos)
        return AddressRange{*address, *address};
    const auto length = prefixLength(text.substr(slash + 1), ipv6 ? 128 : 32);
    if (!length)
        return std::nullopt;
    return block(*address, ipv6 ? *length : kIpv4PrefixInIpv6 + *length);
}

} // namespace brindle
