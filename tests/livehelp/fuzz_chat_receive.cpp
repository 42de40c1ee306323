// Random bytes through the receive-and-dispatch routine, whole and in random
// pieces: nothing may crash, the carry-over stays within its cap, and every
// way of splitting the same bytes dispatches the same frames.
#include "livehelp/chat_protocol.h"
#include "livehelp/frame_reader.h"
#include "livehelp/windows_1252.h"

#include <cstdint>
#include <cstdlib>

using brindle::ChatFrame;
using brindle::FrameReader;

namespace {

constexpr qsizetype kCap = 512;

QList<std::optional<ChatFrame>> dispatchAll(FrameReader &reader, QByteArrayView bytes, int &dropped)
{
    QList<std::optional<ChatFrame>> out;
    const FrameReader::Result result = reader.feed(bytes);
    dropped += result.framesDropped;
    for (const QByteArray &frame : result.frames)
        out.append(brindle::chat_protocol::dispatch(brindle::Windows1252::decode(frame)));
    if (reader.carryOver().size() > kCap)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte starts the split points' generator; the rest is the stream.
    unsigned splitState = data[0];
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    FrameReader whole(kCap);
    int wholeDropped = 0;
    const QList<std::optional<ChatFrame>> expected = dispatchAll(whole, stream, wholeDropped);

    for (int round = 0; round < 8; ++round) {
        FrameReader reader(kCap);
        int dropped = 0;
        QList<std::optional<ChatFrame>> got;
        for (qsizetype at = 0; at < stream.size();) {
            splitState = splitState * 1103515245u + 12345u;
            const qsizetype piece = 1 + qsizetype((splitState >> 16) % 97);
            got += dispatchAll(reader, stream.sliced(at, qMin(piece, stream.size() - at)), dropped);
            at += piece;
        }
        if (got != expected || dropped != wholeDropped || reader.carryOver() != whole.carryOver())
            std::abort();
    }
    return 0;
}
