#pragma once

#include "platform/tcp_socket_id.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace brindle {

// One row of the machine's table of TCP connections, IPv4 and IPv6: the
// connection's state and the socket it is. A socket with no remote end (a
// listening socket) has an unspecified remote address. The socket's cookie
// names the kernel's socket exactly, so that a deletion ends that socket and
// no other that reuses its addresses later.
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

    quint32 state = Closed;
    TcpSocketId socket;

    bool hasRemoteEnd() const { return !socket.remoteAddress.isUnspecified(); }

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
        QList<TcpRow> rows; // the IPv4 sockets first, then the IPv6 ones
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
