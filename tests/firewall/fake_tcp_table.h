#pragma once

#include "platform/tcp_table.h"

#include <QList>
#include <QtEndian>

#include <cstring>

namespace brindle::test {

// A scripted TCP table: the test sets the rows and what a read or a deletion
// answers, and sees every deletion asked for. A deleted row leaves the table.
class FakeTcpTable final : public TcpTable {
public:
    static quint32 address(quint8 a, quint8 b, quint8 c, quint8 d)
    {
        const quint8 bytes[4] = {a, b, c, d};
        quint32 value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    static quint32 port(quint16 number) { return qToBigEndian(number); }

    // A connection from 192.168.1.2:localPort to the remote end.
    static TcpRow connection(quint32 remoteAddress, quint16 remotePort, quint16 localPort = 50000,
                             quint32 state = TcpRow::Established)
    {
        TcpRow row;
        row.dwState = state;
        row.dwLocalAddr = address(192, 168, 1, 2);
        row.dwLocalPort = port(localPort);
        row.dwRemoteAddr = remoteAddress;
        row.dwRemotePort = port(remotePort);
        row.cookie = localPort;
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
                if (rows[i].cookie == row.cookie && rows[i].dwLocalPort == row.dwLocalPort) {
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
