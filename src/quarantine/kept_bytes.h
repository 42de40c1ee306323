#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace brindle {

// The kept file's bytes are the original's XORed with the item's own random
// key, repeated. Nothing of the original's content, hash or magic numbers
// survives, so no scanner or program takes the kept file for what it was;
// the same operation gives the original back.
class KeptBytes {
public:
    static constexpr qsizetype kKeySize = 32;
    static QByteArray newKey();

    // Reads `from` to its end and writes it, transformed with `key`, to `to`
    // (both from their current offsets), unflushed: the caller flushes `to`,
    // or many such files at once.
    // `original` says which side holds the original bytes: their SHA-256
    // goes to *sha256 and their count to *size. False with errno set when a
    // read or a write failed.
    enum class Original { Source, Target };
    static bool copy(int from, int to, QByteArrayView key, Original original, QByteArray *sha256,
                     qint64 *size);
};

} // namespace brindle
