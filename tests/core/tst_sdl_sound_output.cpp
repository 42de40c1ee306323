#include "platform/linux/sdl_sound_output.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <SDL_mixer.h>

using namespace Qt::StringLiterals;
using brindle::SdlSoundOutput;
using brindle::test::TempProgramFolder;

namespace {

// SDL's "disk" audio driver writes what it would play to a file instead.
bool hasNonSilentSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char byte) { return byte != 0; });
}

QByteArray deviceOutput(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Seconds from the first to the last non-zero byte the device received.
double soundingSeconds(const QByteArray &bytes, int bytesPerSecond)
{
    const auto isSound = [](char byte) { return byte != 0; };
    const auto first = std::find_if(bytes.cbegin(), bytes.cend(), isSound);
    if (first == bytes.cend())
        return 0;
    const auto last = std::find_if(bytes.crbegin(), bytes.crend(), isSound);
    return double((bytes.crend() - last) - (first - bytes.cbegin())) / bytesPerSecond;
}

QString programFolder()
{
    return qEnvironmentVariable("BRINDLE_PROGRAM_DIR");
}

} // namespace

class TestSdlSoundOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void missingFileOpensNothing();
    void cueReachesTheDevice();
    void badFileKeepsTheOutputWorking();
    void newCueCutsOffTheOnePlaying();
    void theDeviceIsGivenBackOnceTheCuesAreOver();

private:
    TempProgramFolder m_folder;
    QString m_diskFile;
};

void TestSdlSoundOutput::initTestCase()
{
    QVERIFY(QFile::exists(programFolder() + u"/Attnetion.WAV"_s));
    m_diskFile = m_folder.filePath(u"device.raw"_s);
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_diskFile));
}

void TestSdlSoundOutput::missingFileOpensNothing()
{
    SdlSoundOutput output;
    output.playWav(m_folder.filePath(u"no-such-cue.WAV"_s));
    QVERIFY(!output.isOpen());
    QVERIFY(!QFile::exists(m_diskFile));
}

void TestSdlSoundOutput::cueReachesTheDevice()
{
    SdlSoundOutput output;
    output.playWav(programFolder() + u"/Attnetion.WAV"_s);
    QVERIFY(output.isOpen());
    BRINDLE_TRY_VERIFY(hasNonSilentSamples(m_diskFile));
}

void TestSdlSoundOutput::badFileKeepsTheOutputWorking()
{
    QFile::remove(m_diskFile);
    m_folder.write(u"broken.WAV"_s, "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    m_folder.write(u"empty.WAV"_s, QByteArray());
    SdlSoundOutput output;
    output.playWav(m_folder.filePath(u"broken.WAV"_s));
    output.playWav(m_folder.filePath(u"empty.WAV"_s));
    output.playWav(m_folder.path()); // a folder, not a file
    output.playWav(programFolder() + u"/Welcome.WAV"_s);
    BRINDLE_TRY_VERIFY(hasNonSilentSamples(m_diskFile));
}

void TestSdlSoundOutput::newCueCutsOffTheOnePlaying()
{
    QFile::remove(m_diskFile);
    SdlSoundOutput output;
    output.playWav(programFolder() + u"/Welcome.WAV"_s);    // 1.25 s
    output.playWav(programFolder() + u"/sysmessage.WAV"_s); // 0.18 s, at once
    QVERIFY(output.isOpen());

    int frequency = 0, channels = 0;
    Uint16 format = 0;
    QVERIFY(Mix_QuerySpec(&frequency, &format, &channels));
    const int bytesPerSecond = frequency * channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    // Wait until the device has received well over the long cue's length.
    BRINDLE_TRY_VERIFY(deviceOutput(m_diskFile).size() > 2 * bytesPerSecond);
    const double sounding = soundingSeconds(deviceOutput(m_diskFile), bytesPerSecond);
    QVERIFY2(sounding > 0.1 && sounding < 0.6, qPrintable(QString::number(sounding)));
}

// An open device mixes on a thread of its own, silence too: it is closed
// after the last cue, and opened again for the next.
void TestSdlSoundOutput::theDeviceIsGivenBackOnceTheCuesAreOver()
{
    SdlSoundOutput output(std::chrono::milliseconds(50));
    output.playWav(programFolder() + u"/sysmessage.WAV"_s);
    QVERIFY(output.isOpen());
    QVERIFY(Mix_Playing(-1));
    BRINDLE_TRY_VERIFY(!output.isOpen());
    QCOMPARE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0); // the device is closed

    QFile::remove(m_diskFile);
    output.playWav(programFolder() + u"/Attnetion.WAV"_s);
    QVERIFY(output.isOpen());
    BRINDLE_TRY_VERIFY(hasNonSilentSamples(m_diskFile));
}

QTEST_GUILESS_MAIN(TestSdlSoundOutput)
#include "tst_sdl_sound_output.moc"
