/*
 * Plays real MP3 files through the player and SDL2_mixer and judges the result by the sound that
 * reaches a raw recording file. initTestCase points SDL at its disk driver first, since SDL reads
 * those settings when the audio device opens. Each test then writes its MP3, builds a Playback,
 * opens the song through a scripted file answer and waits for the recording to grow or turn loud.
 * The tests share one recording path, so byte positions count only within the current Playback.
 */
#include "livehelp/player/mci_error.h"
#include "livehelp/player/mp3_player.h"
#include "platform/linux/sdl_music_output.h"
#include "platform/linux/sdl_sound_output.h"
#include "player/mp3_fixture.h"
#include "support/event_deadline.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QTest>

#include <SDL_mixer.h>

#include <memory>

using namespace Qt::StringLiterals;
using brindle::Mp3Player;
using brindle::Prompts;
using brindle::SdlMusicOutput;
using brindle::SdlSoundOutput;
using brindle::test::DeviceRecording;
using brindle::test::ScriptedPrompts;
using brindle::test::SoundStretch;
using brindle::test::TempProgramFolder;
using brindle::test::writeMp3;
namespace mci = brindle::mci;

namespace {

// The real player on the real SDL2_mixer, whose "disk" driver writes every
// sample it would play into a file.
struct Playback {
    // Without the removal, loudAfter(0) could be met at once by sound that the previous test left
    // in the shared file.
    explicit Playback(const QString &deviceFile) : diskFile(deviceFile)
    {
        QFile::remove(diskFile); // the device starts the file anew when it opens
    }
    // Turns the open device's format into bytes per second: 44100 Hz, 2 channels and 16 bits give
    // 44100 * 2 * 2 = 176400. Call it after the device has opened; until then the numbers stay 0
    // and no length of time can be turned into bytes.
    DeviceRecording recording() const
    {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        return {diskFile, frequency * channels * int(SDL_AUDIO_BITSIZE(format) / 8)};
    }
    // The answer must be queued before openSong(), which asks the prompts for the file.
    void open(const QString &song)
    {
        prompts.fileAnswers.enqueue(song);
        player.openSong();
    }

    QString diskFile;
    SdlMusicOutput music;
    ScriptedPrompts prompts;
    // Declared last because it is built from music and prompts: they exist before it and are
    // destroyed after it.
    Mp3Player player{music, prompts};
};

QString programFolder()
{
    return qEnvironmentVariable("BRINDLE_PROGRAM_DIR");
}

} // namespace

class TestPlayerPlayback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void songWithBlanksInItsPathPlays();
    void holdingOrClosingSilencesTheSong_data();
    void holdingOrClosingSilencesTheSong();
    void backPlaysAgainFromTheStart();
    void unplayableFilesAreReported_data();
    void unplayableFilesAreReported();
    void cuesAndMusicKeepEachOther();

private:
    QString song(const QString &name, const QList<SoundStretch> &stretches);

    TempProgramFolder m_folder;
    // Set once in initTestCase and used by each Playback in turn.
    QString m_diskFile;
};

void TestPlayerPlayback::initTestCase()
{
    QVERIFY(QFile::exists(programFolder() + u"/Welcome.WAV"_s));
    m_diskFile = m_folder.filePath(u"device.raw"_s);
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_diskFile));
}

// Aborts the whole run when the MP3 cannot be written: QVERIFY returns without a value, so it
// cannot be used in a function that returns a QString.
QString TestPlayerPlayback::song(const QString &name, const QList<SoundStretch> &stretches)
{
    const QString path = m_folder.filePath(name);
    const QString problem = writeMp3(path, stretches);
    if (!problem.isEmpty())
        qFatal("%s", qPrintable(problem));
    return path;
}

void TestPlayerPlayback::songWithBlanksInItsPathPlays()
{
    m_folder.makeFolder(u"My Music"_s);
    // The name has blanks in the folder and before the extension, and quotes as well, so a path
    // split or quoted on the way to the mixer would not play.
    const QString path = song(u"My Music/first \"song\" .mp3"_s, {{3, true}});
    Playback playback(m_diskFile);
    playback.open(path);
    QCOMPARE(playback.prompts.shown.size(), 1); // the dialog, no error
    BRINDLE_TRY_VERIFY(playback.recording().loudAfter(0));
    QCOMPARE(playback.player.view().status, u"Current File Playing: "_s + path);
}

void TestPlayerPlayback::holdingOrClosingSilencesTheSong_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("pause") << false;
    QTest::newRow("close") << true;
}

// The song lasts 30 seconds, so silence soon after the command cannot come from the song having
// ended.
void TestPlayerPlayback::holdingOrClosingSilencesTheSong()
{
    QFETCH(bool, close);
    const QString path = song(u"long.mp3"_s, {{30, true}});
    Playback playback(m_diskFile);
    playback.open(path);
    const DeviceRecording recording = playback.recording();
    BRINDLE_TRY_VERIFY(recording.loudAfter(0));

    close ? playback.player.closeSong() : playback.player.togglePause();
    // What the device had taken in before the command may still come out.
    const qsizetype silentFrom = recording.size() + recording.bytesFor(0.3);
    // The recording has to grow a full second past the 0.3 s allowance before it is checked;
    // otherwise the silent part could be empty and pass unheard. At 176400 bytes per second the
    // wait ends 229320 bytes after the command.
    BRINDLE_TRY_VERIFY(recording.size() > silentFrom + recording.bytesFor(1));
    QVERIFY(!recording.loudAfter(silentFrom));
    if (close)
        return;

    playback.player.togglePause(); // "Play": on from where it was held
    const qsizetype resumedFrom = recording.size();
    BRINDLE_TRY_VERIFY(recording.loudAfter(resumedFrom));
}

void TestPlayerPlayback::backPlaysAgainFromTheStart()
{
    // Loud only at its start: sound after a stretch of silence means the song began again.
    const QString path = song(u"short.mp3"_s, {{0.4, true}, {1.1, false}});
    Playback playback(m_diskFile);
    playback.open(path);
    const DeviceRecording recording = playback.recording();
    BRINDLE_TRY_VERIFY(recording.loudAfter(0));
    // Well past its end, the song has stopped sounding and the player still reads as playing.
    const qsizetype pastTheEnd = recording.size() + recording.bytesFor(2.5);
    BRINDLE_TRY_VERIFY(recording.size() > pastTheEnd);
    QVERIFY(!recording.loudAfter(pastTheEnd - recording.bytesFor(1)));
    QVERIFY(playback.player.view().backAndCloseEnabled);

    playback.player.back();
    BRINDLE_TRY_VERIFY(recording.loudAfter(pastTheEnd));
}

void TestPlayerPlayback::unplayableFilesAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");
    QTest::newRow("text renamed .mp3")
        << u"notes.mp3"_s << QByteArray("Shopping list\r\nmilk, bread\r\n")
        << int(mci::InvalidFile);
    QTest::newRow("empty") << u"empty.mp3"_s << QByteArray() << int(mci::InvalidFile);
    QTest::newRow("missing") << u"gone.mp3"_s << QByteArray() << int(mci::FileNotFound);
}

void TestPlayerPlayback::unplayableFilesAreReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    // The expected error also decides the setup: only the missing file is left unwritten, while
    // the empty one exists with no bytes.
    if (error != mci::FileNotFound)
        m_folder.write(name, content);
    Playback playback(m_diskFile);
    playback.open(m_folder.filePath(name));
    // The first prompt is the file dialog, the second the error message.
    QCOMPARE(playback.prompts.shown.size(), 2);
    QCOMPARE(playback.prompts.shown[1].kind, u"inform"_s);
    QCOMPARE(playback.prompts.shown[1].text, mci::errorText(error));
    QCOMPARE(playback.prompts.shown[1].icon, Prompts::Icon::Error);
    QVERIFY(!Mix_PlayingMusic());
    // Closing after a failed open must leave the player ready to open another song.
    playback.player.closeSong();
    QVERIFY(playback.player.view().openEnabled);
}

void TestPlayerPlayback::cuesAndMusicKeepEachOther()
{
    const QString path = song(u"background.mp3"_s, {{30, true}});
    Playback playback(m_diskFile);
    // Held by pointer so that the cue output can be destroyed while the music plays on.
    auto cues = std::make_unique<SdlSoundOutput>();
    cues->playWav(programFolder() + u"/Welcome.WAV"_s); // 1.25 s
    playback.open(path);
    // Channel -1 asks about all cue channels; the song has to open within the cue's 1.25 s for
    // this to hold.
    QVERIFY(Mix_Playing(-1)); // the music did not cut the cue
    cues->playWav(programFolder() + u"/sysmessage.WAV"_s);
    QVERIFY(Mix_PlayingMusic() && !Mix_PausedMusic()); // nor the cue the music

    // The device stays open for the music when the cues let go of it.
    cues.reset();
    const DeviceRecording recording = playback.recording();
    const qsizetype afterCues = recording.size() + recording.bytesFor(0.5);
    BRINDLE_TRY_VERIFY(recording.loudAfter(afterCues));
}

QTEST_GUILESS_MAIN(TestPlayerPlayback)
#include "tst_player_playback.moc"
