#pragma once

#include "firewall/address_span_set.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the helper holds between lines: the address spans of the program's
// loaded blacklists, and the list being read. Each line in gives the answer
// line out, or nothing while the spans of a list are still coming. A request
// ends a socket only when the kernel's own record of it is a connection whose
// remote address lies in a held span.
class HelperSession {
public:
    std::optional<std::string> take(std::string_view line);
    // A line that could not be read whole: too long, or cut by the end of input.
    std::optional<std::string> takeUnreadable(std::string_view problem);

private:
    std::optional<std::string> startList(std::string_view line);
    std::optional<std::string> takeSpan(std::string_view line);
    std::optional<std::string> spanDone();
    std::string endConnection(std::string_view line) const;

    brindle::AddressSpanSet m_held;
    std::size_t m_spansAwaited = 0;
    std::size_t m_spansAnnounced = 0;
    std::vector<brindle::AddressSpanSet::Span> m_incoming;
    std::string m_listProblem; // the first malformed line of the list being read
};
