/*
 * Feeds command strings to the MCI interpreter and checks both sides of it: the code each string
 * answers with, and the calls that reach the music output. A recording output stands in for the
 * sound device and gives a load result chosen by the test. Further tests check that quoted paths
 * survive parsing, that destroying the interpreter unloads an open song, and that error codes have
 * distinct texts.
 */
#include "livehelp/player/mci_command.h"
#include "livehelp/player/mci_error.h"
#include "livehelp/player/mci_interpreter.h"
#include "support/recording_music_output.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::MciCommand;
using brindle::MciInterpreter;
using brindle::mciQuoted;
using brindle::MusicOutput;
using brindle::test::RecordingMusicOutput;
namespace mci = brindle::mci;

using Codes = QList<int>;
// Lets the enum serve as a column type in the data table below.
Q_DECLARE_METATYPE(MusicOutput::LoadResult)

class TestMciInterpreter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commands_data();
    void commands();
    void quotedWordsReadBack_data();
    void quotedWordsReadBack();
    void closingTheInterpreterUnloadsTheSong();
    void everyErrorHasItsOwnText();
};

// Each row gives the commands, one answer code per command, and the calls expected on the output.
// Code 0 is success. The two lists differ in length when a command is refused, because a refused
// command need not reach the output.
void TestMciInterpreter::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<MusicOutput::LoadResult>("loadResult");
    const auto loaded = MusicOutput::LoadResult::Loaded;
    const QString open = u"open /music/song.mp3 type MPEGVideo Alias MP3Play"_s;

    QTest::newRow("open and play") << QStringList{open, u"play MP3Play"_s} << Codes{0, 0}
                                   << QStringList{u"load /music/song.mp3"_s, u"play"_s} << loaded;
    QTest::newRow("quoted path with blanks")
        << QStringList{u"open \"/my music/a song.mp3\" type MPEGVideo Alias MP3Play"_s} << Codes{0}
        << QStringList{u"load /my music/a song.mp3"_s} << loaded;
    // Without quotes the device word ends at the first blank, so it would be "/my", and "music/a"
    // then stands where a keyword is due. The open fails before anything is loaded.
    QTest::newRow("unquoted path with blanks")
        << QStringList{u"open /my music/a song.mp3 type MPEGVideo Alias MP3Play"_s}
        << Codes{mci::UnrecognizedKeyword} << QStringList{} << loaded;
    QTest::newRow("no closing quote")
        << QStringList{u"open \"/my music/a song.mp3 type MPEGVideo Alias MP3Play"_s}
        << Codes{mci::NoClosingQuote} << QStringList{} << loaded;
    QTest::newRow("words in any case")
        << QStringList{u"OPEN /music/song.mp3 TYPE mpegvideo ALIAS MP3Play"_s, u"Play mp3play"_s,
                       u"PAUSE Mp3Play"_s}
        << Codes{0, 0, 0} << QStringList{u"load /music/song.mp3"_s, u"play"_s, u"pause"_s}
        << loaded;
    // Both pause and stop arrive at the output as "pause", hence the two in a row. A plain play
    // resumes, while "from 1500" passes its number on as the start position.
    QTest::newRow("pause, stop, back to the start, close")
        << QStringList{open,
                       u"play MP3Play"_s,
                       u"pause MP3Play"_s,
                       u"stop MP3Play"_s,
                       u"play MP3Play from 0"_s,
                       u"play MP3Play from 1500"_s,
                       u"close MP3Play"_s}
        << Codes{0, 0, 0, 0, 0, 0, 0}
        << QStringList{u"load /music/song.mp3"_s,
                       u"play"_s,
                       u"pause"_s,
                       u"pause"_s,
                       u"from 0"_s,
                       u"from 1500"_s,
                       u"unload"_s}
        << loaded;
    // The device name is known only between open and close. The three commands before the open and
    // the play after the close all answer InvalidDeviceName, and the output sees just the load and
    // the unload.
    QTest::newRow("commands to a closed device")
        << QStringList{u"play MP3Play"_s,  u"stop MP3Play"_s, u"close MP3Play"_s, open,
                       u"close MP3Play"_s, u"play MP3Play"_s}
        << Codes{mci::InvalidDeviceName, mci::InvalidDeviceName, mci::InvalidDeviceName, 0, 0,
                 mci::InvalidDeviceName}
        << QStringList{u"load /music/song.mp3"_s, u"unload"_s} << loaded;
    QTest::newRow("another alias")
        << QStringList{open, u"play Other"_s} << Codes{0, mci::InvalidDeviceName}
        << QStringList{u"load /music/song.mp3"_s} << loaded;
    // The second open reuses the alias and gets DuplicateAlias. The third has a fresh alias but
    // still fails, since one device is already open. Neither disturbs the loaded song, so a single
    // load is recorded.
    QTest::newRow("open twice") << QStringList{open, open, u"open /b.mp3 alias Second"_s}
                                << Codes{0, mci::DuplicateAlias, mci::MustUseShareable}
                                << QStringList{u"load /music/song.mp3"_s} << loaded;
    // The path itself becomes the device name and, like an alias, is matched without regard to
    // case: "/B.mp3" finds "/b.mp3".
    QTest::newRow("no alias: the file names the device")
        << QStringList{u"open /b.mp3 type MPEGVideo"_s, u"play /B.mp3"_s} << Codes{0, 0}
        << QStringList{u"load /b.mp3"_s, u"play"_s} << loaded;
    // A missing number, a word and a negative number are told apart from an unknown keyword:
    // "from" alone lacks its argument, "soon" and "-5" are bad integers, and "to" is not accepted
    // at all. None of them starts the song.
    QTest::newRow("bad from") << QStringList{open, u"play MP3Play from"_s,
                                             u"play MP3Play from soon"_s, u"play MP3Play from -5"_s,
                                             u"play MP3Play to 5"_s}
                              << Codes{0, mci::MissingStringArgument, mci::BadInteger,
                                       mci::BadInteger, mci::UnrecognizedKeyword}
                              << QStringList{u"load /music/song.mp3"_s} << loaded;
    QTest::newRow("extra words") << QStringList{open, u"pause MP3Play wait"_s}
                                 << Codes{0, mci::UnrecognizedKeyword}
                                 << QStringList{u"load /music/song.mp3"_s} << loaded;
    QTest::newRow("other device type") << QStringList{u"open /a.wav type waveaudio alias MP3Play"_s}
                                       << Codes{mci::InvalidDeviceName} << QStringList{} << loaded;
    QTest::newRow("alias without a name")
        << QStringList{u"open /a.mp3 type MPEGVideo alias"_s} << Codes{mci::MissingStringArgument}
        << QStringList{} << loaded;
    // A quoted empty word counts as a missing device name, just like a bare "open". An empty or
    // blank line has no verb, so it is an unrecognized command instead.
    QTest::newRow("no device") << QStringList{u"open"_s, u"play \"\""_s, u""_s, u"   "_s}
                               << Codes{mci::MissingDeviceName, mci::MissingDeviceName,
                                        mci::UnrecognizedCommand, mci::UnrecognizedCommand}
                               << QStringList{} << loaded;
    QTest::newRow("unknown verb") << QStringList{u"seek MP3Play to start"_s}
                                  << Codes{mci::UnrecognizedCommand} << QStringList{} << loaded;
    // The load is attempted and recorded, but its failure leaves no device open, so the play that
    // follows finds no such name.
    QTest::newRow("missing file") << QStringList{open, u"play MP3Play"_s}
                                  << Codes{mci::FileNotFound, mci::InvalidDeviceName}
                                  << QStringList{u"load /music/song.mp3"_s}
                                  << MusicOutput::LoadResult::NoFile;
    QTest::newRow("not music") << QStringList{open} << Codes{mci::InvalidFile}
                               << QStringList{u"load /music/song.mp3"_s}
                               << MusicOutput::LoadResult::NotMusic;
    QTest::newRow("no sound device")
        << QStringList{open} << Codes{mci::Hardware} << QStringList{u"load /music/song.mp3"_s}
        << MusicOutput::LoadResult::NoDevice;
}

// One interpreter and one output serve the whole row, so each command meets the state left by
// those before it. The load result is set before the first command and holds for every load in the
// row.
void TestMciInterpreter::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(Codes, codes);
    QFETCH(QStringList, calls);
    QFETCH(MusicOutput::LoadResult, loadResult);
    RecordingMusicOutput output;
    output.loadResult = loadResult;
    MciInterpreter interpreter(output);
    Codes answered;
    for (const QString &command : commands)
        answered.append(interpreter.sendString(command));
    QCOMPARE(answered, codes);
    QCOMPARE(output.calls, calls);
}

void TestMciInterpreter::quotedWordsReadBack_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << u"/music/song.mp3"_s;
    // The two blanks before "song" must both survive; joining words with single blanks would lose
    // one.
    QTest::newRow("blanks") << u"/home/ann/My Music/a  song .mp3"_s;
    // If the inner quote ended the word, the rest would be read as a second alias and another
    // device type.
    QTest::newRow("quotes and command words") << u"/tmp/x\" alias Other type waveaudio \"y.mp3"_s;
    QTest::newRow("lone quote at the end") << u"/tmp/odd\""_s;
    QTest::newRow("not Latin") << u"/música/Ünïcødé ♫.mp3"_s;
}

void TestMciInterpreter::quotedWordsReadBack()
{
    QFETCH(QString, path);
    const MciCommand command =
        MciCommand::parse(u"open "_s + mciQuoted(path) + u" type MPEGVideo Alias MP3Play"_s);
    QCOMPARE(command.error, 0);
    QCOMPARE(command.device, path);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(command.arguments, (QStringList{u"type"_s, u"MPEGVideo"_s, u"Alias"_s, u"MP3Play"_s}));
}

// The output is declared outside the inner scope so that it outlives the interpreter and can still
// be asked for its calls. No close command is sent, so the final unload can come only from the
// interpreter's destruction.
void TestMciInterpreter::closingTheInterpreterUnloadsTheSong()
{
    RecordingMusicOutput output;
    {
        MciInterpreter interpreter(output);
        interpreter.sendString(u"open /a.mp3 alias MP3Play"_s);
        interpreter.sendString(u"play MP3Play"_s);
    }
    QCOMPARE(output.calls.last(), u"unload"_s);
}

void TestMciInterpreter::everyErrorHasItsOwnText()
{
    const Codes codes{mci::UnrecognizedKeyword, mci::UnrecognizedCommand,   mci::Hardware,
                      mci::InvalidDeviceName,   mci::MissingStringArgument, mci::BadInteger,
                      mci::FileNotFound,        mci::DuplicateAlias,        mci::MustUseShareable,
                      mci::MissingDeviceName,   mci::NoClosingQuote,        mci::InvalidFile};
    // A set drops duplicates, so its size shows whether two codes share a text. The 12 listed
    // codes and the unlisted 4711 must give 13 entries.
    QSet<QString> texts;
    for (int code : codes)
        texts.insert(mci::errorText(code));
    texts.insert(mci::errorText(4711));
    QCOMPARE(texts.size(), codes.size() + 1);
    // A null QString equals an empty one, so this rules out both.
    QVERIFY(!texts.contains(QString()));
}

QTEST_GUILESS_MAIN(TestMciInterpreter)
#include "tst_mci_interpreter.moc"
