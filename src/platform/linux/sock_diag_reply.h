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

    // Appends the IPv4 rows of the buffer to rows: AF_INET sockets, and
    // AF_INET6 sockets whose local and remote addresses are both IPv4-mapped.
    static Result parse(QByteArrayView buffer, QList<TcpRow> &rows);
};

} // namespace brindle
