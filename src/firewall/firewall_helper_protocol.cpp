#include "firewall/firewall_helper_protocol.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <cstring>

namespace brindle::firewall_helper_protocol {

namespace {

constexpr std::string_view kEnd = "END";
constexpr std::string_view kIpv4 = "ipv4";
constexpr std::string_view kIpv4Mapped = "ipv4-mapped";
constexpr std::string_view kEnded = "ENDED";
constexpr std::string_view kGone = "GONE";
constexpr std::string_view kRefused = "REFUSED ";
constexpr std::string_view kBad = "BAD ";
// The kernel's "no cookie" value makes it skip the cookie check and end
// whatever socket now has those addresses and ports.
constexpr std::uint64_t kNoCookie = ~std::uint64_t(0);

std::nullopt_t refuse(std::string &problem, const char *why)
{
    problem = why;
    return std::nullopt;
}

// A decimal number in its one written form: digits only, no leading zero.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t maximum)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > maximum)
        return std::nullopt;
    return value;
}

// Dotted decimal as inet_ntop writes it; the result in network order.
std::optional<std::uint32_t> dottedAddress(std::string_view text)
{
    std::array<unsigned char, 4> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t dot = i < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const auto value = decimal(text.substr(0, dot), 255);
        if (!value)
            return std::nullopt;
        bytes[i] = static_cast<unsigned char>(*value);
        text.remove_prefix(i < 3 ? dot + 1 : dot);
    }
    std::uint32_t address;
    static_assert(sizeof address == sizeof bytes);
    std::memcpy(&address, bytes.data(), sizeof address);
    return address;
}

std::string dotted(std::uint32_t networkOrderAddress)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &networkOrderAddress, text, sizeof text);
    return text;
}

std::optional<std::uint16_t> port(std::string_view text)
{
    const auto value = decimal(text, 65535);
    if (!value || *value == 0)
        return std::nullopt;
    return htons(static_cast<std::uint16_t>(*value));
}

// The line's fields, split at single blanks; nothing when it has more or fewer.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> fields(std::string_view line)
{
    std::array<std::string_view, count> parts;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            return std::nullopt;
        parts[i] = line.substr(0, blank);
        line.remove_prefix(blank + 1);
    }
    if (line.find(' ') != std::string_view::npos)
        return std::nullopt;
    parts[count - 1] = line;
    return parts;
}

std::optional<TcpSocketId> socketFrom(const std::array<std::string_view, 8> &field,
                                      std::string &problem)
{
    TcpSocketId socket;
    if (field[1] != kIpv4 && field[1] != kIpv4Mapped)
        return refuse(problem, "the kind of socket is neither ipv4 nor ipv4-mapped");
    socket.ipv4MappedIpv6 = field[1] == kIpv4Mapped;
    const auto localAddr = dottedAddress(field[2]);
    const auto localPort = port(field[3]);
    const auto remoteAddr = dottedAddress(field[4]);
    const auto remotePort = port(field[5]);
    if (!localAddr || !remoteAddr)
        return refuse(problem, "an address is not in dotted decimal");
    if (!localPort || !remotePort)
        return refuse(problem, "a port is not a number from 1 to 65535");
    if (*remoteAddr == 0)
        return refuse(problem, "a socket without a remote address is no connection");
    const auto interfaceIndex = decimal(field[6], 0xffffffffu);
    if (!interfaceIndex)
        return refuse(problem, "the interface index is not a 32-bit number");
    const auto cookie = decimal(field[7], kNoCookie - 1);
    if (!cookie)
        return refuse(problem, "the cookie is not a number naming one socket");
    socket.localAddr = *localAddr;
    socket.localPort = *localPort;
    socket.remoteAddr = *remoteAddr;
    socket.remotePort = *remotePort;
    socket.interfaceIndex = static_cast<std::uint32_t>(*interfaceIndex);
    socket.cookie = *cookie;
    return socket;
}

std::string oneLine(std::string_view text)
{
    std::string line(text.substr(0, kMaxLineLength - kRefused.size()));
    for (char &c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return line;
}

} // namespace

std::string requestLine(const TcpSocketId &socket)
{
    std::string line(kEnd);
    line += ' ';
    line += socket.ipv4MappedIpv6 ? kIpv4Mapped : kIpv4;
    for (const std::string &field :
         {dotted(socket.localAddr), std::to_string(ntohs(socket.localPort)),
          dotted(socket.remoteAddr), std::to_string(ntohs(socket.remotePort)),
          std::to_string(socket.interfaceIndex), std::to_string(socket.cookie)}) {
        line += ' ';
        line += field;
    }
    return line;
}

std::optional<TcpSocketId> parseRequest(std::string_view line, std::string &problem)
{
    if (line.size() > kMaxLineLength)
        return refuse(problem, "the line is too long");
    const auto field = fields<8>(line);
    if (!field || (*field)[0] != kEnd)
        return refuse(problem, "not a request: END and seven fields, one blank apart");
    return socketFrom(*field, problem);
}

std::string answerLine(Answer answer, std::string_view reason)
{
    switch (answer) {
    case Answer::Ended:
        return std::string(kEnded);
    case Answer::Gone:
        return std::string(kGone);
    case Answer::Refused:
        return std::string(kRefused) + oneLine(reason);
    case Answer::Malformed:
        break;
    }
    return std::string(kBad) + oneLine(reason);
}

std::optional<AnswerLine> parseAnswer(std::string_view line)
{
    if (line == kEnded)
        return AnswerLine{Answer::Ended, {}};
    if (line == kGone)
        return AnswerLine{Answer::Gone, {}};
    for (const auto &[prefix, answer] :
         {std::pair{kRefused, Answer::Refused}, std::pair{kBad, Answer::Malformed}}) {
        if (line.size() > prefix.size() && line.substr(0, prefix.size()) == prefix &&
            line.size() <= kMaxLineLength)
            return AnswerLine{answer, std::string(line.substr(prefix.size()))};
    }
    return std::nullopt;
}

} // namespace brindle::firewall_helper_protocol
