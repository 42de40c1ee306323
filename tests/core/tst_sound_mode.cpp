/*
 * Checks how the text of a sound mode decides which cues play, what the status line says and what
 * the next run finds. The tests set a SoundMode and read it back, play cues through SoundCue into
 * a recording output, or load and store the mode in "audio.txt" through SoundOptions and
 * SettingsStore. SoundOptions and SoundCue are given the same SoundMode object, so what the
 * options load decides what the cues play. Tests over several runs depend on the order load,
 * choose, store at exit, load again.
 */
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/sound_options.h"
#include "support/recording_sound_output.h"
#include "support/temp_program_folder.h"

#include <QTest>

using namespace Qt::StringLiterals;
using brindle::SettingsStore;
using brindle::SoundCue;
using brindle::SoundMode;
using brindle::SoundOptions;
using brindle::test::RecordingSoundOutput;
using brindle::test::TempProgramFolder;

// Qt Test runs the private slots in order. A slot ending in _data is not a test itself but fills
// the table for the slot with the same stem, so the two names must be changed together.
class TestSoundMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modes_data();
    void modes();
    void cuesFollowTheMode_data();
    void cuesFollowTheMode();
    void cueFilesMatchWithoutRegardToCase();
    void loadFromFile_data();
    void loadFromFile();
    void modeAcrossRuns_data();
    void modeAcrossRuns();
    void otherModeStaysSilentAcrossRuns_data();
    void otherModeStaysSilentAcrossRuns();
};

void TestSoundMode::modes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("cuesOn");
    QTest::addColumn<QString>("storedAtExit");
    QTest::addColumn<QString>("status");
    QTest::newRow("ONPerm") << u"ONPerm"_s << u"ONPerm"_s << true << u"ONPerm"_s
                            << u"Audio notifications are permanently enabled."_s;
    // A temporary mode holds for one run and is stored at exit as the opposite permanent one:
    // ONTemp plays cues now but leaves OFFPerm behind, and OFFTemp leaves ONPerm.
    QTest::newRow("ONTemp") << u"ONTemp"_s << u"ONTemp"_s << true << u"OFFPerm"_s
                            << u"Audio notifications are temporarily enabled."_s;
    QTest::newRow("OFFPerm") << u"OFFPerm"_s << u"OFFPerm"_s << false << u"OFFPerm"_s
                             << u"Audio notifications are permanently disabled."_s;
    QTest::newRow("OFFTemp") << u"OFFTemp"_s << u"OFFTemp"_s << false << u"ONPerm"_s
                             << u"Audio notifications are temporarily disabled."_s;
    // A null string counts as no setting and becomes ONPerm, so here value() differs from what was
    // passed to set().
    QTest::newRow("empty") << QString() << u"ONPerm"_s << true << u"ONPerm"_s
                           << u"Audio notifications are permanently enabled."_s;
    // Mode names are compared with regard to case. A text that is none of the four is kept and
    // stored as it stands, but turns the cues off and reads like OFFPerm in the status text.
    QTest::newRow("wrong case") << u"offperm"_s << u"offperm"_s << false << u"offperm"_s
                                << u"Audio notifications are permanently disabled."_s;
    QTest::newRow("OFF") << u"OFF"_s << u"OFF"_s << false << u"OFF"_s
                         << u"Audio notifications are permanently disabled."_s;
    QTest::newRow("ON is not ONPerm") << u"ON"_s << u"ON"_s << false << u"ON"_s
                                      << u"Audio notifications are permanently disabled."_s;
}

void TestSoundMode::modes()
{
    QFETCH(QString, value);
    QFETCH(QString, mode);
    QFETCH(bool, cuesOn);
    QFETCH(QString, storedAtExit);
    QFETCH(QString, status);
    SoundMode soundMode;
    soundMode.set(value);
    QCOMPARE(soundMode.value(), mode);
    QCOMPARE(soundMode.cuesOn(), cuesOn);
    QCOMPARE(soundMode.valueStoredAtExit(), storedAtExit);
    QCOMPARE(soundMode.statusText(), status);
}

void TestSoundMode::cuesFollowTheMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("played");
    // playGated() obeys the mode and play() does not, so sysmessage.WAV is expected in every row.
    // The list also fixes the order of the two calls.
    const QStringList both{u"Welcome.WAV"_s, u"sysmessage.WAV"_s};
    const QStringList ungatedOnly{u"sysmessage.WAV"_s};
    QTest::newRow("ONPerm") << u"ONPerm"_s << both;
    QTest::newRow("ONTemp") << u"ONTemp"_s << both;
    QTest::newRow("OFFPerm") << u"OFFPerm"_s << ungatedOnly;
    QTest::newRow("OFFTemp") << u"OFFTemp"_s << ungatedOnly;
}

void TestSoundMode::cuesFollowTheMode()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, played);
    RecordingSoundOutput output;
    SoundMode soundMode;
    soundMode.set(mode);
    SoundCue cues(output, u"/opt/brindle"_s, soundMode);
    cues.playGated(u"Welcome.WAV"_s);
    cues.play(u"sysmessage.WAV"_s);
    QCOMPARE(output.played, played);
}

void TestSoundMode::cueFilesMatchWithoutRegardToCase()
{
    TempProgramFolder folder;
    // The name on disk differs from the requested one in case alone. The output must get the name
    // on disk, because a case-sensitive file system would not find "Attnetion.WAV".
    folder.write(u"attnetion.wav"_s, "RIFF");
    RecordingSoundOutput output;
    // A fresh SoundMode has its cues on, so the gated cue plays without a call to set().
    SoundMode mode;
    SoundCue cues(output, folder.path(), mode);
    cues.playGated(u"Attnetion.WAV"_s);
    QCOMPARE(output.played, QStringList{u"attnetion.wav"_s});
}

void TestSoundMode::loadFromFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mode");
    QTest::newRow("stored value") << QByteArray("\"OFFTemp\"\r\n") << u"OFFTemp"_s;
    // No bytes, an empty quoted value and a line of blanks all count as no setting and load as
    // ONPerm.
    QTest::newRow("empty file") << QByteArray() << u"ONPerm"_s;
    QTest::newRow("empty value") << QByteArray("\"\"\r\n") << u"ONPerm"_s;
    QTest::newRow("blanks only") << QByteArray("   \r\n") << u"ONPerm"_s;
    QTest::newRow("another text") << QByteArray("\"OFF\"\r\n") << u"OFF"_s;
    // The explicit length 9 keeps the zero byte, which would otherwise end the array after one
    // byte. Loading turns the invalid byte 0xFF into U+FFFD and drops the zero byte.
    QTest::newRow("damaged") << QByteArray("\xff\x00garbage", 9) << u"\uFFFDgarbage"_s;
}

void TestSoundMode::loadFromFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mode);
    TempProgramFolder folder;
    folder.write(u"audio.txt"_s, bytes);
    SettingsStore store(folder.path());
    SoundMode soundMode;
    // Starts from a mode that no row expects, so a load() that left the mode alone would fail,
    // also in the rows that expect ONPerm.
    soundMode.set(u"OFFPerm"_s);
    SoundOptions options(store, soundMode);
    options.load();
    QCOMPARE(soundMode.value(), mode);
}

// A run: start (load), optionally choose, exit (store). Then later runs just
// start and exit. What does the last run find?
void TestSoundMode::modeAcrossRuns_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("laterRuns");
    QTest::addColumn<QString>("finalMode");
    QTest::addColumn<bool>("cuesOn");
    QTest::newRow("ON temporarily, next run is off") << u"ONTemp"_s << 1 << u"OFFPerm"_s << false;
    // The mode flips once: the first exit turns ONTemp into OFFPerm, and the later exits store
    // OFFPerm as OFFPerm.
    QTest::newRow("ON temporarily, off for good") << u"ONTemp"_s << 3 << u"OFFPerm"_s << false;
    QTest::newRow("OFF temporarily, next run is on") << u"OFFTemp"_s << 1 << u"ONPerm"_s << true;
    QTest::newRow("ON permanently, third run") << u"ONPerm"_s << 2 << u"ONPerm"_s << true;
    QTest::newRow("OFF permanently, third run") << u"OFFPerm"_s << 2 << u"OFFPerm"_s << false;
}

void TestSoundMode::modeAcrossRuns()
{
    QFETCH(QString, chosen);
    QFETCH(int, laterRuns);
    QFETCH(QString, finalMode);
    QFETCH(bool, cuesOn);
    TempProgramFolder folder;
    folder.write(u"audio.txt"_s, "\"ONPerm\"\r\n");
    SettingsStore store(folder.path());

    {
        // The block ends the first run's mode and options, so the choice can reach the later runs
        // only through the store and its folder.
        SoundMode mode;
        SoundOptions options(store, mode);
        options.load();
        options.choose(chosen);
        // choose() writes at once and keeps the temporary name. After ONTemp the file holds
        // "ONTemp" in quotes until storeAtExit() replaces it with OFFPerm.
        QCOMPARE(folder.read(u"audio.txt"_s), "\"" + chosen.toUtf8() + "\"\r\n");
        QVERIFY(options.storeAtExit());
    }
    SoundMode mode;
    for (int run = 0; run < laterRuns; ++run) {
        SoundOptions options(store, mode);
        options.load();
        // The last run loads but does not store, so the checks below see the mode as that run
        // found it. With laterRuns 3 the sequence is load, store, load, store, load.
        if (run + 1 < laterRuns)
            QVERIFY(options.storeAtExit());
    }
    QCOMPARE(mode.value(), finalMode);
    QCOMPARE(mode.cuesOn(), cuesOn);

    RecordingSoundOutput output;
    SoundCue cues(output, folder.path(), mode);
    cues.playGated(u"Welcome.WAV"_s);
    QCOMPARE(output.played.size(), cuesOn ? 1 : 0);
}

// An "audio.txt" holding a text other than the four modes, as written by
// hand or by another tool: no gated cue plays, and exit stores it unchanged.
void TestSoundMode::otherModeStaysSilentAcrossRuns_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("OFF") << QByteArray("\"OFF\"\r\n");
    QTest::newRow("unquoted off") << QByteArray("off\r\n");
    QTest::newRow("wrong case") << QByteArray("\"onperm\"\r\n");
}

void TestSoundMode::otherModeStaysSilentAcrossRuns()
{
    QFETCH(QByteArray, stored);
    TempProgramFolder folder;
    folder.write(u"audio.txt"_s, stored);
    SettingsStore store(folder.path());
    // Storing adds quotes even where the file had none: off becomes "off" in quotes, followed by
    // CR LF. constLast() needs at least one parsed value, which each row supplies.
    const QByteArray storedQuoted =
        '"' + SettingsStore::parseValues(stored).constLast().toUtf8() + "\"\r\n";

    // The second pass starts from the file the first one wrote, so the quoted form must also load
    // as a silent mode and be stored unchanged.
    for (int run = 0; run < 2; ++run) {
        SoundMode mode;
        SoundOptions options(store, mode);
        options.load();
        RecordingSoundOutput output;
        SoundCue cues(output, folder.path(), mode);
        cues.playGated(u"Welcome.WAV"_s);
        cues.play(u"sysmessage.WAV"_s);
        QCOMPARE(output.played, QStringList{u"sysmessage.WAV"_s});
        QVERIFY(options.storeAtExit());
        QCOMPARE(folder.read(u"audio.txt"_s), storedQuoted);
    }
}

// These tests use no widgets, so an application object without a GUI is enough. The .moc file must
// be included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSoundMode)
#include "tst_sound_mode.moc"
