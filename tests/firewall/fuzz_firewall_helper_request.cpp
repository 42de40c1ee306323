// libFuzzer target: the request parser of the Firewall's helper, which runs
// as root and reads whatever its standard input carries. Beyond not
// crashing, a request it accepts must be the very line the program writes
// for that socket: one written form for each request, nothing looser.
#include "firewall/firewall_helper_protocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace protocol = brindle::firewall_helper_protocol;
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    std::string problem;
    const auto socket = protocol::parseRequest(line, problem);
    if (socket && protocol::requestLine(*socket) != line)
        __builtin_trap();
    if (socket && (line.size() > protocol::kMaxLineLength || socket->remoteAddress.isUnspecified()))
        __builtin_trap();
    if (!socket && problem.empty())
        __builtin_trap();
    protocol::parseAnswer(line);
    return 0;
}
