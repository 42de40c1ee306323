#include "firewall/firewall_helper_protocol.h"

#include <array>
#include <charconv>

namespace brindle::firewall_helper_protocol {

namespace {

constexpr std::string_view kEnd = "END";
constexpr std::string_view kIpv4 = "ipv4";
constexpr std::string_view kIpv4Mapped = "ipv4-mapped";
constexpr std::string_view kIpv6 = "ipv6";
constexpr std::string_view kEnded = "ENDED";
constexpr std::string_view kGone = "GONE";
constexpr std::string_view kRefused = "REFUSED ";
constexpr std::string_view kBad = "BAD ";
constexpr std::string_view kList = "LIST ";
constexpr std::string_view kSpan = "SPAN";
constexpr std::string_view kHeld = "HELD ";
// The kernel's "no cookie" value makes it skip the cookie check and end
// whatever socket now has those addresses and ports.
constexpr std::uint64_t kNoCookie = ~std::uint64_t(0);

using Family = TcpSocketId::Family;

// Lets a parser set the reason and return in one statement; nullopt converts to whichever optional
// the caller returns.
std::nullopt_t refuse(std::string &problem, const char *why)
{
    problem = why;
    return std::nullopt;
}

// A decimal number in its one written form: digits only, no leading zero.
std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t maximum)
{
    // "0" passes, while "007" and an empty text do not.
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    // from_chars takes no sign or blank for an unsigned value and reports overflow as an error. It
    // stops at the first other character, so "80x" is caught by comparing end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > maximum)
        return std::nullopt;
    return value;
}

std::string_view kindName(Family family)
{
    switch (family) {
    case Family::Ipv4:
        return kIpv4;
    case Family::Ipv4MappedIpv6:
        return kIpv4Mapped;
    case Family::Ipv6:
        break;
    }
    return kIpv6;
}

std::optional<Family> kind(std::string_view text)
{
    // Searches through kindName(), so that each word is tied to its family in one place for both
    // directions.
    for (const Family family : {Family::Ipv4, Family::Ipv4MappedIpv6, Family::Ipv6}) {
        if (text == kindName(family))
            return family;
    }
    return std::nullopt;
}

// The address in the one form the program writes for a socket of that kind.
std::string addressText(Family family, const IpAddress &address)
{
    return family == Family::Ipv6 ? address.ipv6Text() : address.text();
}

// Dotted decimal (inet_pton reads no other form of an IPv4 address), or an
// IPv6 address in the very form inet_ntop writes.
std::optional<IpAddress> address(Family family, std::string_view text)
{
    if (family != Family::Ipv6)
        return IpAddress::parseIpv4(text);
    const auto parsed = IpAddress::parseIpv6(text);
    // Writing the parsed address again and comparing exposes other spellings, such as upper-case
    // digits or a group with leading zeros.
    if (!parsed || parsed->ipv6Text() != text)
        return std::nullopt;
    return parsed;
}

// An address as IpAddress::text() writes it, and in no other form.
std::optional<IpAddress> spanAddress(std::string_view text)
{
    const auto parsed = text.find(':') == std::string_view::npos ? IpAddress::parseIpv4(text)
                                                                 : IpAddress::parseIpv6(text);
    if (!parsed || parsed->text() != text)
        return std::nullopt;
    return parsed;
}

bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

std::optional<std::uint16_t> port(std::string_view text)
{
    const auto value = decimal(text, 65535);
    // decimal() has already held the value to 65535, so with zero ruled out the cast below loses
    // nothing.
    if (!value || *value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// The line's fields, split at single blanks; nothing when it has more or fewer.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> fields(std::string_view line)
{
    std::array<std::string_view, count> parts;
    // Takes all fields but the last. For eight fields that is seven blanks; a blank left in the
    // rest means a field too many. The parts are views into the line and are valid only as long as
    // its text.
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

// Expects field[0] to have been checked by the caller. The kind is read first because it decides
// how both addresses are parsed.
std::optional<TcpSocketId> socketFrom(const std::array<std::string_view, 8> &field,
                                      std::string &problem)
{
    const auto family = kind(field[1]);
    if (!family)
        return refuse(problem, "the kind of socket is not ipv4, ipv4-mapped or ipv6");
    const auto localAddress = address(*family, field[2]);
    const auto localPort = port(field[3]);
    const auto remoteAddress = address(*family, field[4]);
    const auto remotePort = port(field[5]);
    if (!localAddress || !remoteAddress)
        return refuse(problem, *family == Family::Ipv6
                                   ? "an address is not an IPv6 address as inet_ntop writes it"
                                   : "an address is not in dotted decimal");
    // Only when both ends are mapped: a single mapped end remains a valid ipv6 request. The test
    // follows the one above because it dereferences both addresses.
    if (*family == Family::Ipv6 && localAddress->isIpv4() && remoteAddress->isIpv4())
        return refuse(problem, "an IPv6 socket with IPv4-mapped ends is written ipv4-mapped");
    if (!localPort || !remotePort)
        return refuse(problem, "a port is not a number from 1 to 65535");
    // Only the remote end is tested; an unspecified local address gets through.
    if (remoteAddress->isUnspecified())
        return refuse(problem, "a socket without a remote address is no connection");
    const auto interfaceIndex = decimal(field[6], 0xffffffffu);
    if (!interfaceIndex)
        return refuse(problem, "the interface index is not a 32-bit number");
    // The maximum lies one below kNoCookie, so the all-ones value fails as out of range.
    const auto cookie = decimal(field[7], kNoCookie - 1);
    if (!cookie)
        return refuse(problem, "the cookie is not a number naming one socket");
    return TcpSocketId{*family,        *localAddress, *localPort,
                       *remoteAddress, *remotePort,   static_cast<std::uint32_t>(*interfaceIndex),
                       *cookie};
}

std::string oneLine(std::string_view text)
{
    // "REFUSED " is the longer prefix with 8 characters, so at most 192 of the reason are kept and
    // either answer stays within 200.
    std::string line(text.substr(0, kMaxLineLength - kRefused.size()));
    for (char &c : line) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
        // negative and turn into blanks.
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
    line += kindName(socket.family);
    // This order is the one socketFrom() reads by index, from field[2] to field[7].
    for (const std::string &field :
         {addressText(socket.family, socket.localAddress), std::to_string(socket.localPort),
          addressText(socket.family, socket.remoteAddress), std::to_string(socket.remotePort),
          std::to_string(socket.interfaceIndex), std::to_string(socket.cookie)}) {
        line += ' ';
        line += field;
    }
    return line;
}

std::optional<TcpSocketId> parseRequest(std::string_view line, std::string &problem)
{
    // Checked before the line is split, so that an overlong line costs no parsing.
    if (line.size() > kMaxLineLength)
        return refuse(problem, "the line is too long");
    const auto field = fields<8>(line);
    if (!field || (*field)[0] != kEnd)
        return refuse(problem, "not a request: END and seven fields, one blank apart");
    return socketFrom(*field, problem);
}

bool isListLine(std::string_view line)
{
    return startsWith(line, kList);
}

std::string listLine(std::size_t count)
{
    return std::string(kList) + std::to_string(count);
}

std::optional<std::size_t> parseListLine(std::string_view line, std::string &problem)
{
    if (!isListLine(line) || line.size() > kMaxLineLength)
        return refuse(problem, "not a list: LIST and a count");
    const auto count = decimal(line.substr(kList.size()), kMaxSpans);
    if (!count)
        return refuse(problem, "the count of spans is not a number up to 1048576");
    return std::size_t(*count);
}

std::string spanLine(const AddressSpanSet::Span &span)
{
    return std::string(kSpan) + ' ' + span.first.text() + ' ' + span.last.text();
}

std::optional<AddressSpanSet::Span> parseSpanLine(std::string_view line, std::string &problem)
{
    if (line.size() > kMaxLineLength)
        return refuse(problem, "the line is too long");
    const auto field = fields<3>(line);
    if (!field || (*field)[0] != kSpan)
        return refuse(problem, "not a span: SPAN and two addresses, one blank apart");
    const auto first = spanAddress((*field)[1]);
    const auto last = spanAddress((*field)[2]);
    if (!first || !last)
        return refuse(problem, "an address of a span is not written as the program writes it");
    if (*last < *first)
        return refuse(problem, "a span ends before it starts");
    return AddressSpanSet::Span{*first, *last};
}

std::string answerLine(Answer answer, std::string_view reason, std::size_t count)
{
    switch (answer) {
    case Answer::Ended:
        return std::string(kEnded);
    case Answer::Gone:
        return std::string(kGone);
    case Answer::Refused:
        return std::string(kRefused) + oneLine(reason);
    case Answer::Held:
        return std::string(kHeld) + std::to_string(count);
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
    if (startsWith(line, kHeld) && line.size() <= kMaxLineLength) {
        if (const auto count = decimal(line.substr(kHeld.size()), kMaxSpans))
            return AnswerLine{Answer::Held, {}, std::size_t(*count)};
        return std::nullopt;
    }
    for (const auto &[prefix, answer] :
         {std::pair{kRefused, Answer::Refused}, std::pair{kBad, Answer::Malformed}}) {
        if (line.size() > prefix.size() && line.substr(0, prefix.size()) == prefix &&
            line.size() <= kMaxLineLength)
            return AnswerLine{answer, std::string(line.substr(prefix.size()))};
    }
    return std::nullopt;
}

} // namespace brindle::firewall_helper_protocol
