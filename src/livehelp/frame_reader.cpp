/*
 * Splits arriving bytes at each EOT, with m_pending and m_skipping carrying an unfinished or
 * dropped frame over to the next feed call.
 */
#include "livehelp/frame_reader.h"

namespace brindle {

FrameReader::Result FrameReader::feed(QByteArrayView bytes)
{
    Result result;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf(kEot);
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!m_skipping) {
            // A frame of exactly the cap still fits. Once skipping starts, this test is bypassed,
            // so an oversized frame is counted once.
            if (m_pending.size() + piece.size() > m_cap) {
                m_pending.clear();
                m_skipping = true;
                ++result.framesDropped;
            } else {
                m_pending.append(piece);
            }
        }
        if (end < 0)
            break;
        // Two EOTs in a row yield an empty frame.
        if (!m_skipping)
            result.frames.append(m_pending);
        m_pending.clear();
        m_skipping = false;
        bytes = bytes.sliced(end + 1);
    }
    return result;
}

void FrameReader::clear()
{
    m_pending.clear();
    m_skipping = false;
}

} // namespace brindle
