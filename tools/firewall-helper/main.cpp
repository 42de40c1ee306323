// brindle-firewall-helper: ends the TCP connections the program names, for a
// program that lacks CAP_NET_ADMIN itself. The program starts it through
// pkexec, so the user authenticates once and this one process then serves the
// Firewall for the rest of the run. It reads requests on standard input, one
// a line, answers each on standard output and exits when its input closes;
// firewall_helper_protocol.h describes the lines.
//
// It runs as root and is kept small for that: no Qt, no environment, no
// files, nothing but the netlink request that ends one socket, made only for
// a well-formed request that names the socket's cookie.
#include "firewall/firewall_helper_protocol.h"
#include "platform/linux/tcp_socket_destroyer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace protocol = brindle::firewall_helper_protocol;

namespace {

enum class LineRead { Whole, TooLong, Unended, End };

// One line of standard input without its LF. A line longer than the protocol
// allows is read to its end and thrown away, so that it costs no memory.
LineRead readLine(std::string &line)
{
    line.clear();
    bool tooLong = false;
    for (;;) {
        const int c = std::getchar();
        if (c == EOF)
            return line.empty() && !tooLong ? LineRead::End : LineRead::Unended;
        if (c == '\n')
            return tooLong ? LineRead::TooLong : LineRead::Whole;
        if (line.size() < protocol::kMaxLineLength)
            line.push_back(char(c));
        else
            tooLong = true;
    }
}

bool say(const std::string &line)
{
    return std::fputs(line.c_str(), stdout) >= 0 && std::fputc('\n', stdout) != EOF &&
           std::fflush(stdout) == 0;
}

std::string answerTo(const std::string &request)
{
    std::string problem;
    const auto socket = protocol::parseRequest(request, problem);
    if (!socket)
        return protocol::answerLine(protocol::Answer::Malformed, problem);
    switch (const int error = brindle::destroyTcpSocket(*socket)) {
    case 0:
        return protocol::answerLine(protocol::Answer::Ended);
    case ENOENT:
    case ESTALE: // a socket with those ends exists, but not with that cookie
        return protocol::answerLine(protocol::Answer::Gone);
    default:
        return protocol::answerLine(protocol::Answer::Refused, std::strerror(error));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 1) {
        std::fprintf(stderr,
                     "usage: %s\nEnds the TCP connections named on standard input, one a line.\n",
                     argv[0]);
        return 2;
    }
    // A program that goes away closes the pipe: the write fails and we stop.
    std::signal(SIGPIPE, SIG_IGN);
    if (!say(std::string(protocol::kGreeting)))
        return 1;
    std::string line;
    for (;;) {
        std::string answer;
        switch (readLine(line)) {
        case LineRead::End:
            return 0;
        case LineRead::Whole:
            answer = answerTo(line);
            break;
        case LineRead::TooLong:
            answer = protocol::answerLine(protocol::Answer::Malformed, "the line is too long");
            break;
        case LineRead::Unended:
            answer = protocol::answerLine(protocol::Answer::Malformed,
                                          "the input ended inside a request");
            break;
        }
        if (!say(answer))
            return 1;
    }
}
