#pragma once

#include "platform/ip_address.h"

#include <cstddef>
#include <vector>

namespace brindle {

// A set of addresses held as sorted spans that neither overlap nor touch:
// what the program's loaded blacklists hold, in the form the privileged
// helper is sent and checks every request against. Plain C++, for the helper.
class AddressSpanSet {
public:
    struct Span {
        IpAddress first;
        IpAddress last; // first <= last

        friend bool operator==(const Span &, const Span &) = default;
    };

    AddressSpanSet() = default;
    // The union of the spans, in any order, overlapping or not. A span whose
    // last address lies before its first holds nothing and is left out.
    static AddressSpanSet from(std::vector<Span> spans);

    bool contains(const IpAddress &address) const;
    const std::vector<Span> &spans() const { return m_spans; }
    std::size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }

    friend bool operator==(const AddressSpanSet &, const AddressSpanSet &) = default;

private:
    std::vector<Span> m_spans;
};

} // namespace brindle
