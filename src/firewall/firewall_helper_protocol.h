#pragma once

#include "firewall/address_span_set.h"
#include "platform/tcp_socket_id.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// What the program and its privileged helper say to each other over the
// helper's standard input and output, which are both the helper's end of one
// Unix socket pair the program made. Plain C++: the helper links no Qt.
//
// The helper starts by writing the greeting line. Then it reads lines and
// answers each request with one line, in order; it exits when its input
// closes. Lines end with LF. First the program sends the address spans of
// its loaded blacklists, and sends them again whenever they change:
//
//   LIST <count>
//   SPAN <first address> <last address>      (count lines of these)
//
// answered once, after the last span line, by HELD <count>, or by BAD
// <reason> when a line was malformed (the helper then holds no span at all).
// The count is at most kMaxSpans. A span's addresses are written as
// IpAddress::text() writes them: dotted decimal for an IPv4 address, else as
// inet_ntop writes an IPv6 one; the first is not above the last.
//
// A request names one socket:
//
//   END <kind> <local address> <local port> <remote address> <remote port>
//       <interface index> <cookie>
//
// (on one line). The kind is ipv4, ipv4-mapped (an IPv6 socket whose both
// ends are IPv4-mapped) or ipv6. Every value has exactly one written form,
// the one the program writes: numbers in decimal without leading zeros,
// IPv4 addresses (of ipv4 and ipv4-mapped sockets) in dotted decimal and
// IPv6 addresses as inet_ntop writes them (lower case, the longest run of
// zero groups compressed). An ipv6 request whose both ends are IPv4-mapped
// is refused: that socket is written as ipv4-mapped. The answers:
//
//   ENDED             the socket was ended
//   GONE              no socket with that cookie exists: nothing was ended
//   REFUSED <reason>  the socket the kernel's table holds under that name is
//                     no connection to an address of a held span, or the
//                     kernel would not end it
//   BAD <reason>      the request was malformed: nothing was ended
//
// The helper looks the socket up in the kernel's table itself and judges the
// remote address the kernel gives, not the one the request says.
namespace firewall_helper_protocol {

// The number at its end is the version of the lines: a helper of an older
// version would not understand the IPv6 requests (1) or the spans (2), and
// would end any socket it was asked to.
inline constexpr std::string_view kGreeting = "READY brindle-firewall-helper 3";
// The longest line either side accepts, its LF not counted; a request takes
// at most 132 characters.
inline constexpr std::size_t kMaxLineLength = 200;
// The most spans one list may hold: 32 MB of the helper's memory, and far
// more separate ranges than any published blacklist names.
inline constexpr std::size_t kMaxSpans = std::size_t(1) << 20;

// Whether the line starts a list (and is then read by parseListLine).
bool isListLine(std::string_view line);
std::string listLine(std::size_t count);
// The count of spans that follow; nothing, with the reason in problem, when
// the line is malformed or the count is over kMaxSpans.
std::optional<std::size_t> parseListLine(std::string_view line, std::string &problem);
std::string spanLine(const AddressSpanSet::Span &span);
std::optional<AddressSpanSet::Span> parseSpanLine(std::string_view line, std::string &problem);

std::string requestLine(const TcpSocketId &socket);
// The socket a request line (without its LF) names; nothing, with the reason
// in problem, when the line is not a well-formed request.
std::optional<TcpSocketId> parseRequest(std::string_view line, std::string &problem);

enum class Answer { Ended, Gone, Refused, Malformed, Held };
struct AnswerLine {
    Answer answer = Answer::Malformed;
    std::string reason;    // for Refused and Malformed
    std::size_t count = 0; // for Held
};
// Control characters in the reason become blanks, so that it stays one line.
// The count is that of a Held answer.
std::string answerLine(Answer answer, std::string_view reason = {}, std::size_t count = 0);
std::optional<AnswerLine> parseAnswer(std::string_view line);

} // namespace firewall_helper_protocol

} // namespace brindle
