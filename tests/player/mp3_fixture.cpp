/*
 * Turns stretches of tone and silence into an MP3 and measures raw sound written to disk.
 * writeMp3() renders the stretches as 16-bit PCM into a temporary file and has lame encode it.
 * DeviceRecording looks at its file afresh in each call, so a test can take size() as an offset
 * and later search for loud samples past it.
 */
#include "player/mp3_fixture.h"
#include "support/event_deadline.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace brindle::test {

namespace {

constexpr int kRate = 44100;

// The frame count runs on across the stretches, so the tone's phase follows the position in the
// whole sound. A first stretch of 0.5 s gives 22050 frames, and the next one starts at frame
// 22050.
QByteArray monoSamples(const QList<SoundStretch> &stretches)
{
    QByteArray pcm;
    qint64 frame = 0;
    for (const SoundStretch &stretch : stretches) {
        const qint64 frames = qint64(stretch.seconds * kRate);
        for (qint64 i = 0; i < frames; ++i, ++frame) {
            const double phase = 2 * std::numbers::pi * 440.0 * double(frame) / kRate;
            const auto sample = qint16(stretch.loud ? std::lround(16000 * std::sin(phase)) : 0);
            const qint16 little = qToLittleEndian(sample);
            pcm.append(reinterpret_cast<const char *>(&little), sizeof little);
        }
    }
    return pcm;
}

} // namespace

QString writeMp3(const QString &path, const QList<SoundStretch> &stretches)
{
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty())
        return QStringLiteral("the lame encoder is missing (scripts/install-deps.sh installs it)");
    const QString raw = path + QStringLiteral(".raw");
    QFile rawFile(raw);
    if (!rawFile.open(QIODevice::WriteOnly) || rawFile.write(monoSamples(stretches)) < 0)
        return QStringLiteral("cannot write ") + raw;
    // Closing flushes the buffered samples before lame reads the file.
    rawFile.close();

    QProcess encoder;
    encoder.start(lame, {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("-s"),
                         QStringLiteral("44.1"), QStringLiteral("--bitwidth"), QStringLiteral("16"),
                         QStringLiteral("--signed"), QStringLiteral("--little-endian"),
                         QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-b"),
                         QStringLiteral("128"), raw, path});
    const bool done = encoder.waitForFinished(brindle::test::deadlineMs(60000));
    // Removed before the result is checked, so a failed encoding leaves no raw file behind either.
    QFile::remove(raw);
    if (!done || encoder.exitCode() != 0 || !QFileInfo(path).isFile())
        return QStringLiteral("lame failed: ") +
               QString::fromLocal8Bit(encoder.readAllStandardError());
    return {};
}

DeviceRecording::DeviceRecording(QString path, int bytesPerSecond)
    : m_path(std::move(path)), m_bytesPerSecond(bytesPerSecond)
{
}

qsizetype DeviceRecording::size() const
{
    return QFileInfo(m_path).size();
}

qsizetype DeviceRecording::bytesFor(double seconds) const
{
    // Clearing the two low bits rounds down to a multiple of 4, one frame of 16-bit stereo: 1001
    // bytes become 1000.
    return qsizetype(seconds * m_bytesPerSecond) & ~qsizetype(3);
}

bool DeviceRecording::loudBetween(qsizetype from, qsizetype to) const
{
    QFile file(m_path);
    // The start is made even, 7 becoming 6, so that the loop pairs the right bytes into samples.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from & ~qsizetype(1)))
        return false;
    // A range that ends before it starts reads nothing and so counts as quiet.
    const QByteArray bytes = file.read(qMax<qsizetype>(0, to - from));
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const qint16 sample = qFromLittleEndian<qint16>(bytes.constData() + i);
        if (std::abs(int(sample)) > 3000)
            return true;
    }
    return false;
}

} // namespace brindle::test
