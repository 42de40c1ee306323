#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace brindle {

// Cuts a byte stream into frames at each EOT (character 4). A frame that has
// not ended yet is carried over to the next arrival, however many pieces it
// comes in. What is held back is bounded: a frame that grows beyond the cap is
// dropped whole (its bytes up to its EOT are skipped), so a peer that sends
// without end costs no more than the cap.
class FrameReader {
public:
    static constexpr char kEot = 4;
    static constexpr qsizetype kDefaultCap = 64 * 1024;

    struct Result {
        QList<QByteArray> frames; // complete frames in order, without their EOT
        int framesDropped = 0;    // frames that outgrew the cap in this arrival
    };

    explicit FrameReader(qsizetype cap = kDefaultCap) : m_cap(cap) {}

    Result feed(QByteArrayView bytes);

    // Bytes of an unfinished frame held for the next arrival.
    const QByteArray &carryOver() const { return m_pending; }
    void clear();

private:
    qsizetype m_cap;
    QByteArray m_pending;
    bool m_skipping = false; // inside a dropped frame, until its EOT
};

} // namespace brindle
