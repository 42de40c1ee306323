#pragma once

#include "platform/tcp_table.h"

#include <QString>
#include <QStringList>

namespace brindle {

// One read of the TCP table with the texts the connection view needs, formed
// where the read runs: on a worker thread this keeps the table's size off the
// window's thread.
struct ConnectionTableRead {
    TcpTable::Read table;
    QStringList remoteList; // the remote address texts of the rows that have a remote end
    QString viewText;       // one view line for each of those rows

    // Reads the table; every view line carries clockText as its time.
    static ConnectionTableRead from(TcpTable &table, const QString &clockText);
};

} // namespace brindle
