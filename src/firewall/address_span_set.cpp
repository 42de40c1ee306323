#include "firewall/address_span_set.h"

#include <algorithm>
#include <utility>

namespace brindle {

namespace {

// The address right after this one; false when there is none.
bool next(const IpAddress &address, IpAddress &after)
{
    after = address;
    if (++after.low != 0)
        return true;
    return ++after.high != 0;
}

} // namespace

AddressSpanSet AddressSpanSet::from(std::vector<Span> spans)
{
    std::erase_if(spans, [](const Span &span) { return span.last < span.first; });
    std::sort(spans.begin(), spans.end(),
              [](const Span &a, const Span &b) { return a.first < b.first; });
    AddressSpanSet set;
    for (const Span &span : spans) {
        IpAddress afterLast;
        if (!set.m_spans.empty() &&
            (!next(set.m_spans.back().last, afterLast) || span.first <= afterLast)) {
            // Overlapping or adjacent: one span.
            if (set.m_spans.back().last < span.last)
                set.m_spans.back().last = span.last;
            continue;
        }
        set.m_spans.push_back(span);
    }
    return set;
}

bool AddressSpanSet::contains(const IpAddress &address) const
{
    const auto after = std::upper_bound(
        m_spans.cbegin(), m_spans.cend(), address,
        [](const IpAddress &value, const Span &span) { return value < span.first; });
    return after != m_spans.cbegin() && address <= std::prev(after)->last;
}

} // namespace brindle
