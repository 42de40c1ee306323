#pragma once

#include "firewall/address_range.h"

#include <QList>

#include <optional>

namespace brindle {

// Finds, for one address, every entry of a list whose range holds it, in
// list order, in time that grows with the logarithm of the list's length
// rather than with the list. Every range an entry can name is a CIDR block,
// so any two ranges are either nested or apart: the distinct ranges, sorted
// by their first address (the larger first where two start together), form
// a forest in which each range's parent is the smallest range around it.
// The last range that starts at or before an address is then the innermost
// candidate, and every range that holds the address lies on its way to the
// root.
class AddressRangeIndex {
public:
    // ranges[i] is what the entry at position i names; nothing when it names
    // no address.
    void build(const QList<std::optional<AddressRange>> &ranges);
    void clear();

    // The positions of the entries that hold the address, in list order:
    // an entry written twice is found twice.
    QList<qsizetype> positionsHolding(const IpAddress &address) const;
    // Each distinct range the entries name, once, by first address.
    QList<AddressRange> ranges() const;

private:
    struct Node {
        AddressRange range;
        qsizetype parent = -1;      // the smallest range around this one; -1 for none
        qsizetype positionsEnd = 0; // this node's positions end here in m_positions
    };

    qsizetype innermostHolding(const IpAddress &address) const;
    qsizetype positionsBegin(qsizetype node) const
    {
        return node == 0 ? 0 : m_nodes.at(node - 1).positionsEnd;
    }

    QList<Node> m_nodes;          // the distinct ranges in the order described above
    QList<qsizetype> m_positions; // each node's entry positions, ascending, node after node
};

} // namespace brindle
