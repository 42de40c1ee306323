#pragma once

#include "platform/tcp_table.h"

#include <QByteArray>
#include <QtGlobal>

namespace brindle {

// A key for one connection: everything that names its socket, not its state,
// which changes over its life.
inline QByteArray connectionKey(const TcpRow &row)
{
    const TcpSocketId &socket = row.socket;
    const quint64 words[] = {socket.localAddress.high,
                             socket.localAddress.low,
                             socket.remoteAddress.high,
                             socket.remoteAddress.low,
                             (quint64(socket.localPort) << 48) |
                                 (quint64(socket.remotePort) << 32) | socket.interfaceIndex,
                             quint64(socket.family),
                             socket.cookie};
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
}

} // namespace brindle
