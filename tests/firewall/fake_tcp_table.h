#pragma once

#include "platform/tcp_table.h"

#include <QList>

namespace brindle::test {

// A scripted TCP table: the test sets the rows and what a read or a deletion
// answers, and sees every deletion asked for. A deleted row leaves the table.
class FakeTcpTable final : public TcpTable {
public:
    static IpAddress address(quint8 a, quint8 b, quint8 c, quint8 d)
    {
        return IpAddress::fromIpv4Bytes(a, b, c, d);
    }
    // Any text inet_pton reads as an IPv6 address.
    static IpAddress ipv6(const char *text) { return *IpAddress::parseIpv6(text); }

    // A connection from 192.168.1.2:localPort (from 2001:db8::2 for an IPv6
    // remote end) to the remote end.
    static TcpRow connection(const IpAddress &remoteAddress, quint16 remotePort,
                             quint16 localPort = 50000, quint32 state = TcpRow::Established)
    {
        TcpRow row;
        row.state = state;
        const bool ipv4 = remoteAddress.isIpv4() || remoteAddress.isUnspecified();
        row.socket.family = ipv4 ? TcpSocketId::Family::Ipv4 : TcpSocketId::Family::Ipv6;
        row.socket.localAddress = ipv4 ? address(192, 168, 1, 2) : ipv6("2001:db8::2");
        row.socket.localPort = localPort;
        row.socket.remoteAddress = remoteAddress;
        row.socket.remotePort = remotePort;
        row.socket.cookie = localPort;
        return row;
    }
    // The same connection made over an IPv6 socket with IPv4-mapped ends.
    static TcpRow overIpv6Socket(TcpRow row)
    {
        row.socket.family = TcpSocketId::Family::Ipv4MappedIpv6;
        return row;
    }

    Read read() override
    {
        ++reads;
        Read table;
        table.status = readStatus;
        if (readStatus == Read::Status::Ok)
            table.rows = rows;
        return table;
    }

    Deletion deleteRow(const TcpRow &row) override
    {
        deletions.append(row);
        if (deletionAnswer.outcome == Deletion::Outcome::Deleted) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i].socket == row.socket) {
                    rows.removeAt(i);
                    return deletionAnswer;
                }
            }
            return {Deletion::Outcome::Gone, QStringLiteral("No such file or directory")};
        }
        return deletionAnswer;
    }

    bool mayDeleteRows() const override { return mayDelete; }

    QList<TcpRow> rows;
    Read::Status readStatus = Read::Status::Ok;
    Deletion deletionAnswer;
    bool mayDelete = true;
    QList<TcpRow> deletions;
    int reads = 0;
};

} // namespace brindle::test
