#pragma once

#include "platform/tcp_table.h"

namespace brindle {

// The kernel's TCP table through NETLINK_SOCK_DIAG: a dump of every TCP
// socket of this network namespace, IPv4 and IPv6, in every state, and
// SOCK_DESTROY of one socket named by its addresses, ports and cookie.
// Reading needs no right; ending a connection needs CAP_NET_ADMIN.
class NetlinkTcpTable final : public TcpTable {
public:
    Read read() override;
    Deletion deleteRow(const TcpRow &row) override;
    bool mayDeleteRows() const override;
};

} // namespace brindle
