// libFuzzer target: the line parsers of the Firewall's helper, which runs as
// root and reads whatever its standard input carries. Beyond not crashing, a
// request or span it accepts must be the very line the program writes for
// it: one written form for each, nothing looser; a list is never longer than
// the bound.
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
    problem.clear();
    const auto span = protocol::parseSpanLine(line, problem);
    if (span && (protocol::spanLine(*span) != line || span->last < span->first))
        __builtin_trap();
    if (!span && problem.empty())
        __builtin_trap();
    problem.clear();
    const auto count = protocol::parseListLine(line, problem);
    if (count && (*count > protocol::kMaxSpans || protocol::listLine(*count) != line))
        __builtin_trap();
    protocol::parseAnswer(line);
    return 0;
}
