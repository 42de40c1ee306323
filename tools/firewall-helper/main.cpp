// brindle-firewall-helper: ends TCP connections to the addresses of the
// program's loaded blacklists, for a program that lacks CAP_NET_ADMIN itself.
// The program starts it through pkexec, so the user authenticates once and
// this one process then serves the Firewall for the rest of the run. It
// speaks only with the process that started it, over the socket pair that
// process gave it as standard input and output: it reads the spans of the
// loaded lists and requests, one a line, answers each, and exits when its
// input closes or its parent ends. firewall_helper_protocol.h describes the
// lines.
//
// It runs as root and is kept small for that: no Qt, no environment, no
// files, nothing but the netlink lookup and the request that ends one socket,
// made only for a well-formed request that names a connection whose remote
// address, as the kernel's table has it, lies in a span the program sent.
#include "firewall/firewall_helper_protocol.h"
#include "helper_session.h"
#include "program_socket.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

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

// Ends this process when the program does, whoever else might hold its
// socket; false when the program has ended already.
bool endWithParent()
{
    const pid_t parent = ::getppid();
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

// The answer to the next line; nothing while a list's spans are still coming.
std::optional<std::string> answerToNextLine(HelperSession &session, std::string &line, bool &end)
{
    switch (readLine(line)) {
    case LineRead::End:
        end = true;
        return std::nullopt;
    case LineRead::Whole:
        return session.take(line);
    case LineRead::TooLong:
        return session.takeUnreadable("the line is too long");
    case LineRead::Unended:
        return session.takeUnreadable("the input ended inside a request");
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 1) {
        std::fprintf(stderr,
                     "usage: %s\nEnds TCP connections to blacklisted addresses for the program "
                     "that started it,\nwhich speaks to it over a socket pair on standard input "
                     "and output.\n",
                     argv[0]);
        return 2;
    }
    if (const std::string problem = programSocketProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 1;
    }
    if (!endWithParent())
        return 1;
    // A program that goes away closes the socket: the write fails and we stop.
    std::signal(SIGPIPE, SIG_IGN);
    if (!say(std::string(protocol::kGreeting)))
        return 1;
    HelperSession session;
    std::string line;
    for (bool end = false; !end;) {
        const std::optional<std::string> answer = answerToNextLine(session, line, end);
        if (answer && !say(*answer))
            return 1;
    }
    return 0;
}
