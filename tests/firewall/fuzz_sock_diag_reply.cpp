// libFuzzer target: the reader of the kernel's inet_diag dump messages.
#include "platform/linux/sock_diag_reply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<brindle::TcpRow> rows;
    brindle::SockDiagReply::parse(QByteArrayView(data, qsizetype(size)), rows);
    return 0;
}
