/*
 * Reads the TCP table once and, if that succeeds, forms the remote address list and the view text
 * in one pass; after a failed read both stay empty beside the status.
 */
#include "firewall/connection_table_read.h"

#include "firewall/firewall_texts.h"

namespace brindle {

ConnectionTableRead ConnectionTableRead::from(TcpTable &table, const QString &clockText)
{
    ConnectionTableRead read;
    read.table = table.read();
    if (read.table.status != TcpTable::Read::Status::Ok)
        return read;
    const QList<TcpRow> &rows = read.table.rows;
    read.remoteList.reserve(rows.size());
    for (const TcpRow &row : rows) {
        if (!row.hasRemoteEnd())
            continue;
        read.remoteList.append(firewall_texts::addressText(row.socket.remoteAddress));
        // Takes the text just appended, so that each address is formed once.
        read.viewText += firewall_texts::viewLine(clockText, read.remoteList.constLast(), row);
    }
    return read;
}

} // namespace brindle
