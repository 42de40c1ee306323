#pragma once

#include "platform/tcp_socket_id.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace brindle {

// One row of the machine's table of IPv4 TCP connections, laid out like the
// classic 20-byte table row: addresses and ports in network byte order. The
// remote address is 0 for a socket with no remote end (a listening socket).
// The last three fields name the kernel's socket exactly, so that a deletion
// ends that socket and no other that reuses its addresses later.
struct TcpRow {
    enum State : quint32 {
        Closed = 1,
        Listen = 2,
        SynSent = 3,
        SynReceived = 4,
        Established = 5,
        FinWait1 = 6,
        FinWait2 = 7,
        CloseWait = 8,
        Closing = 9,
        LastAck = 10,
        TimeWait = 11,
        DeleteTcb = 12, // asks for deletion
    };

    quint32 dwState = Closed;
    quint32 dwLocalAddr = 0;  // four bytes in network order
    quint32 dwLocalPort = 0;  // network order in the low 16 bits
    quint32 dwRemoteAddr = 0; // four bytes in network order
    quint32 dwRemotePort = 0; // network order in the low 16 bits

    bool ipv4MappedIpv6 = false; // an IPv6 socket whose both ends are IPv4-mapped
    quint32 interfaceIndex = 0;
    quint64 cookie = 0;

    TcpSocketId socketId() const
    {
        return {ipv4MappedIpv6, dwLocalAddr,           quint16(dwLocalPort),
                dwRemoteAddr,   quint16(dwRemotePort), interfaceIndex,
                cookie};
    }

    friend bool operator==(const TcpRow &, const TcpRow &) = default;
};

// The kernel's TCP table: read it whole, end one connection.
class TcpTable {
public:
    struct Read {
        enum class Status {
            Ok,
            TableUnavailable,   // the table could not be asked for at all
            EntriesUnavailable, // the answer could not be read whole
        };
        Status status = Status::Ok;
        QList<TcpRow> rows; // IPv4 rows first, then the IPv4-mapped IPv6 rows
        QString reason;     // why, when status is not Ok
    };

    struct Deletion {
        enum class Outcome {
            Deleted,      // the kernel confirmed it
            Gone,         // no such connection any more
            NotPermitted, // this process lacks the right to end connections
            Refused,      // the kernel said no for another reason, given in reason
        };
        Outcome outcome = Outcome::Deleted;
        QString reason;
    };

    virtual ~TcpTable() = default;
    virtual Read read() = 0;
    virtual Deletion deleteRow(const TcpRow &row) = 0;
    // Whether this process holds the right to end connections.
    virtual bool mayDeleteRows() const = 0;
};

} // namespace brindle
