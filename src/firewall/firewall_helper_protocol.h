#pragma once

#include "platform/tcp_socket_id.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// What the program and its privileged helper say to each other over the
// helper's standard input and output. Plain C++: the helper links no Qt.
//
// The helper starts by writing the greeting line. Then each line it reads is
// one request and gets one answer line, in order; it exits when its input
// closes. Lines end with LF. A request names one socket:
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
//   REFUSED <reason>  the kernel would not end it
//   BAD <reason>      the request was malformed: nothing was ended
namespace firewall_helper_protocol {

// The number at its end is the version of the requests: a helper of an older
// version would not understand the IPv6 ones.
inline constexpr std::string_view kGreeting = "READY brindle-firewall-helper 2";
// The longest line either side accepts, its LF not counted; a request takes
// at most 132 characters.
inline constexpr std::size_t kMaxLineLength = 200;

std::string requestLine(const TcpSocketId &socket);
// The socket a request line (without its LF) names; nothing, with the reason
// in problem, when the line is not a well-formed request.
std::optional<TcpSocketId> parseRequest(std::string_view line, std::string &problem);

enum class Answer { Ended, Gone, Refused, Malformed };
struct AnswerLine {
    Answer answer = Answer::Malformed;
    std::string reason; // for Refused and Malformed
};
// Control characters in the reason become blanks, so that it stays one line.
std::string answerLine(Answer answer, std::string_view reason = {});
std::optional<AnswerLine> parseAnswer(std::string_view line);

} // namespace firewall_helper_protocol

} // namespace brindle
