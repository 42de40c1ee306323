#include "firewall/address_range_index.h"

#include <algorithm>
#include <utility>

namespace brindle {

void AddressRangeIndex::build(const QList<std::optional<AddressRange>> &ranges)
{
    clear();
    QList<std::pair<AddressRange, qsizetype>> sorted;
    sorted.reserve(ranges.size());
    for (qsizetype position = 0; position < ranges.size(); ++position) {
        if (ranges.at(position))
            sorted.append({*ranges.at(position), position});
    }
    // By first address; of two that start together the larger first (so that
    // it becomes the parent); the same range's entries in list order.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.first.first != b.first.first)
            return a.first.first < b.first.first;
        if (a.first.last != b.first.last)
            return b.first.last < a.first.last;
        return a.second < b.second;
    });

    m_positions.reserve(sorted.size());
    QList<qsizetype> around; // the ranges that hold the one being added, the innermost last
    for (const auto &[range, position] : std::as_const(sorted)) {
        if (m_nodes.isEmpty() || m_nodes.constLast().range != range) {
            while (!around.isEmpty() && m_nodes.at(around.constLast()).range.last < range.first)
                around.removeLast();
            m_nodes.append({range, around.isEmpty() ? -1 : around.constLast(), 0});
            around.append(m_nodes.size() - 1);
        }
        m_positions.append(position);
        m_nodes.last().positionsEnd = m_positions.size();
    }
}

void AddressRangeIndex::clear()
{
    m_nodes.clear();
    m_positions.clear();
}

qsizetype AddressRangeIndex::innermostHolding(const IpAddress &address) const
{
    const auto after = std::upper_bound(
        m_nodes.cbegin(), m_nodes.cend(), address,
        [](const IpAddress &value, const Node &node) { return value < node.range.first; });
    qsizetype node = qsizetype(after - m_nodes.cbegin()) - 1;
    // Ranges that end before the address are left for the ranges around them;
    // the first one that reaches it is the innermost of those that hold it.
    while (node >= 0 && m_nodes.at(node).range.last < address)
        node = m_nodes.at(node).parent;
    return node;
}

QList<qsizetype> AddressRangeIndex::positionsHolding(const IpAddress &address) const
{
    QList<qsizetype> positions;
    int nodesHolding = 0;
    for (qsizetype node = innermostHolding(address); node >= 0; node = m_nodes.at(node).parent) {
        for (qsizetype at = positionsBegin(node); at < m_nodes.at(node).positionsEnd; ++at)
            positions.append(m_positions.at(at));
        ++nodesHolding;
    }
    // Each range's entries are in list order already; entries of nested
    // ranges interleave.
    if (nodesHolding > 1)
        std::sort(positions.begin(), positions.end());
    return positions;
}

QList<AddressRange> AddressRangeIndex::ranges() const
{
    QList<AddressRange> ranges;
    ranges.reserve(m_nodes.size());
    for (const Node &node : m_nodes)
        ranges.append(node.range);
    return ranges;
}

} // namespace brindle
