#pragma once

#include <QList>
#include <QString>

namespace brindle::test {

// MP3 files made at test time with the lame encoder: a 440 Hz tone where a
// stretch is loud, digital silence elsewhere.
struct SoundStretch {
    double seconds;
    bool loud;
};

// Writes the MP3 file; an empty text on success, else what went wrong.
QString writeMp3(const QString &path, const QList<SoundStretch> &stretches);

// What SDL's "disk" audio driver has written so far: 16-bit samples in the
// device's own rate and channel count.
class DeviceRecording {
public:
    DeviceRecording(QString path, int bytesPerSecond);

    qsizetype size() const;
    qsizetype bytesFor(double seconds) const;
    // True when a sample between the two byte offsets is louder than faint noise.
    bool loudBetween(qsizetype from, qsizetype to) const;
    bool loudAfter(qsizetype from) const { return loudBetween(from, size()); }

private:
    QString m_path;
    int m_bytesPerSecond;
};

} // namespace brindle::test
