#pragma once

#include "platform/tcp_table.h"

#include <QByteArrayView>
#include <QList>

namespace brindle {

// Reads the kernel's answers to an inet_diag dump of TCP sockets: a buffer of
// netlink messages as one recv() returns them. Bounds are checked on every
// message, since the reader must never trust a length it has not measured.
class SockDiagReply {
public:
    enum class Progress {
        More,  // the dump goes on in the next buffer
        Done,  // the kernel's end-of-dump message was seen
        Error, // the kernel reported an error, or a message was malformed
    };

    struct Result {
        Progress progress = Progress::More;
        int error = 0; // a positive errno for Error (EBADMSG when malformed)
    };

    // Appends the rows of the buffer's AF_INET and AF_INET6 sockets to rows.
    // An AF_INET6 socket whose both ends are IPv4-mapped is marked as such:
    // it is an IPv4 connection made over an IPv6 socket.
    static Result parse(QByteArrayView buffer, QList<TcpRow> &rows);
};

} // namespace brindle
