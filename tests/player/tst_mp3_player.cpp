/*
 * Drives the MP3 player through its buttons' actions and compares the view it offers with the
 * calls that reach a recording music output. Prompts are scripted: a queued path answers the file
 * dialog, an empty queue stands for Cancel, and what was shown is kept for checking. Most tests
 * work on the player alone; the last one puts the frame on top and clicks real buttons to show
 * that the two stay in step.
 */
#include "livehelp/player/mci_error.h"
#include "livehelp/player/mp3_player.h"
#include "livehelp/player/windows/mp3_player_frame.h"
#include "support/event_deadline.h"
#include "support/recording_music_output.h"
#include "support/scripted_prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::Mp3Player;
using brindle::Mp3PlayerFrame;
using brindle::Mp3PlayerView;
using brindle::MusicOutput;
using brindle::Prompts;
using brindle::test::RecordingMusicOutput;
using brindle::test::ScriptedPrompts;
namespace mci = brindle::mci;

Q_DECLARE_METATYPE(Mp3PlayerView)
Q_DECLARE_METATYPE(MusicOutput::LoadResult)

namespace {

// The blanks in the path make a song load only if the player quotes it in its open command.
const QString kSong = u"/home/ann/My Music/first song.mp3"_s;

// The default view is the state before any song: its status begins with a blank and its caption is
// "&Pause", both of which differ from the state after a close.
Mp3PlayerView noSongAtLoad()
{
    return {};
}

// The caption starts as "&Pause" and loses its ampersand once a pause, back or close has set it,
// so later states pass "Pause" or "Play".
Mp3PlayerView playing(const QString &caption = u"&Pause"_s)
{
    return {u"Current File Playing: "_s + kSong, false, true, caption, true};
}

Mp3PlayerView noSongAfterClose()
{
    return {u"File Playing:  None"_s, true, false, u"Pause"_s, false};
}

// Runs a script of button presses: "open" (answered with kSong), "cancel"
// (the dialog cancelled), "pause", "back", "close", "stop" (stop).
void press(Mp3Player &player, ScriptedPrompts &prompts, const QStringList &script)
{
    // The answer is queued before openSong(), because the dialog is answered within that call.
    // "cancel" makes the same call with nothing queued.
    for (const QString &step : script) {
        if (step == u"open") {
            prompts.fileAnswers.enqueue(kSong);
            player.openSong();
        } else if (step == u"cancel") {
            player.openSong();
        } else if (step == u"pause") {
            player.togglePause();
        } else if (step == u"back") {
            player.back();
        } else if (step == u"close") {
            player.closeSong();
        } else if (step == u"stop") {
            player.stop();
        } else {
            // QFAIL marks the test as failed but returns only from this helper; the calling test
            // carries on.
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }
}

// Turns a view into text so that a failed comparison prints all the fields. The initial view
// reads: status " File Playing:  None", open 1, pause 0 "&Pause", back/close 0.
QString describe(const Mp3PlayerView &view)
{
    return u"status \"%1\", open %2, pause %3 \"%4\", back/close %5"_s.arg(view.status)
        .arg(view.openEnabled)
        .arg(view.pauseEnabled)
        .arg(view.pauseCaption)
        .arg(view.backAndCloseEnabled);
}

} // namespace

class TestMp3Player : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void states_data();
    void states();
    void openErrorIsShownAndCloseRecovers_data();
    void openErrorIsShownAndCloseRecovers();
    void dialogAsksForMp3FilesWhereTheLastSongWas();
    void openStaysDisabledWhileTheDialogIsUp();
    void frameShowsAndDrivesThePlayer();
};

// Each row runs a script on a new player, then gives the final view and the full list of output
// calls in order.
void TestMp3Player::states_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<Mp3PlayerView>("view");
    QTest::addColumn<QStringList>("calls");
    const QString load = u"load "_s + kSong;

    QTest::newRow("at load") << QStringList{} << noSongAtLoad() << QStringList{};
    QTest::newRow("dialog cancelled")
        << QStringList{u"cancel"_s} << noSongAtLoad() << QStringList{};
    QTest::newRow("playing") << QStringList{u"open"_s} << playing() << QStringList{load, u"play"_s};
    QTest::newRow("first click pauses") << QStringList{u"open"_s, u"pause"_s} << playing(u"Play"_s)
                                        << QStringList{load, u"play"_s, u"pause"_s};
    // The second click sends a plain play, so the song goes on from where it was paused instead of
    // starting over.
    QTest::newRow("second click plays on")
        << QStringList{u"open"_s, u"pause"_s, u"pause"_s} << playing(u"Pause"_s)
        << QStringList{load, u"play"_s, u"pause"_s, u"play"_s};
    // Back pauses first and then plays from 0, whether or not the song was already paused. That is
    // why the next row has two pauses: one from the button and one from Back.
    QTest::newRow("back from playing") << QStringList{u"open"_s, u"back"_s} << playing(u"Pause"_s)
                                       << QStringList{load, u"play"_s, u"pause"_s, u"from 0"_s};
    QTest::newRow("back from paused")
        << QStringList{u"open"_s, u"pause"_s, u"back"_s} << playing(u"Pause"_s)
        << QStringList{load, u"play"_s, u"pause"_s, u"pause"_s, u"from 0"_s};
    // Close pauses before it unloads, so the second pause here is its own and the first is the
    // button's.
    QTest::newRow("closed") << QStringList{u"open"_s, u"pause"_s, u"close"_s} << noSongAfterClose()
                            << QStringList{load, u"play"_s, u"pause"_s, u"pause"_s, u"unload"_s};
    QTest::newRow("a second song after close")
        << QStringList{u"open"_s, u"close"_s, u"open"_s} << playing(u"Pause"_s)
        << QStringList{load, u"play"_s, u"pause"_s, u"unload"_s, load, u"play"_s};
    // The chat window stops the song whenever it opens or closes; the frame
    // itself is left to the window's own reset.
    QTest::newRow("stop with no song") << QStringList{u"stop"_s} << noSongAtLoad() << QStringList{};
    // Stop makes the same output calls as Close but leaves the view alone: it still reads as
    // playing although the song is unloaded.
    QTest::newRow("stop while playing") << QStringList{u"open"_s, u"stop"_s} << playing()
                                        << QStringList{load, u"play"_s, u"pause"_s, u"unload"_s};
}

// The views are compared as text, and the calls as one exact list, so an extra or misplaced call
// fails the row too.
void TestMp3Player::states()
{
    QFETCH(QStringList, script);
    QFETCH(Mp3PlayerView, view);
    QFETCH(QStringList, calls);
    RecordingMusicOutput output;
    ScriptedPrompts prompts;
    Mp3Player player(output, prompts);
    press(player, prompts, script);
    QCOMPARE(describe(player.view()), describe(view));
    QCOMPARE(output.calls, calls);
    for (const ScriptedPrompts::Shown &shown : std::as_const(prompts.shown))
        QCOMPARE(shown.kind, u"file"_s); // no message box on these paths
}

// Pairs each way a load can fail with the error whose text the player must show.
void TestMp3Player::openErrorIsShownAndCloseRecovers_data()
{
    QTest::addColumn<MusicOutput::LoadResult>("result");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << MusicOutput::LoadResult::NoFile << int(mci::FileNotFound);
    QTest::newRow("not an MP3") << MusicOutput::LoadResult::NotMusic << int(mci::InvalidFile);
    QTest::newRow("no sound device") << MusicOutput::LoadResult::NoDevice << int(mci::Hardware);
}

void TestMp3Player::openErrorIsShownAndCloseRecovers()
{
    QFETCH(MusicOutput::LoadResult, result);
    QFETCH(int, error);
    RecordingMusicOutput output;
    output.loadResult = result;
    ScriptedPrompts prompts;
    Mp3Player player(output, prompts);

    press(player, prompts, {u"open"_s});
    // The file dialog is the first prompt and the error box the second.
    QCOMPARE(prompts.shown.size(), 2);
    const ScriptedPrompts::Shown &box = prompts.shown.last();
    QCOMPARE(box.kind, u"inform"_s);
    QCOMPARE(box.text, mci::errorText(error));
    QCOMPARE(box.icon, Prompts::Icon::Error);
    // Nothing plays, but the frame reads as after an open: Close leads back.
    QCOMPARE(output.calls, QStringList{u"load "_s + kSong});
    QCOMPARE(describe(player.view()), describe(playing()));
    // No device was opened, so these three commands fail before they reach the output and the list
    // of calls stays as it was. Close resets the view all the same, which is the way out of the
    // failed open.
    press(player, prompts, {u"pause"_s, u"back"_s, u"close"_s});
    QCOMPARE(output.calls, QStringList{u"load "_s + kSong});
    QCOMPARE(describe(player.view()), describe(noSongAfterClose()));
    QCOMPARE(prompts.shown.size(), 2); // the other commands' errors are not shown
}

void TestMp3Player::dialogAsksForMp3FilesWhereTheLastSongWas()
{
    RecordingMusicOutput output;
    ScriptedPrompts prompts;
    Mp3Player player(output, prompts);
    // Open and cancel each bring up a dialog and close does not, so two are recorded. The first
    // has no folder to start in; the second starts in the folder of the song opened before, even
    // though that song is closed by then.
    press(player, prompts, {u"open"_s, u"close"_s, u"cancel"_s});
    QCOMPARE(prompts.shown.size(), 2);
    QCOMPARE(prompts.shown[0].text, u"mp3 (*.mp3)"_s); // the name filter
    QCOMPARE(prompts.shown[0].initialFolder, QString());
    QCOMPARE(prompts.shown[1].initialFolder, u"/home/ann/My Music"_s);
}

void TestMp3Player::openStaysDisabledWhileTheDialogIsUp()
{
    RecordingMusicOutput output;
    ScriptedPrompts prompts;
    Mp3Player player(output, prompts);
    QList<Mp3PlayerView> seen;
    // Takes a copy of the view at each signal, since the state during the dialog is gone by the
    // time openSong() returns.
    connect(&player, &Mp3Player::viewChanged, this, [&] { seen.append(player.view()); });
    press(player, prompts, {u"cancel"_s});
    // One change comes before the dialog, with Open disabled, and one after the cancel, with Open
    // enabled again. The status and the caption stay as they were at load.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(describe(seen[0]),
             describe({u" File Playing:  None"_s, false, false, u"&Pause"_s, false}));
    QCOMPARE(describe(seen[1]), describe(noSongAtLoad()));
}

void TestMp3Player::frameShowsAndDrivesThePlayer()
{
    RecordingMusicOutput output;
    ScriptedPrompts prompts;
    Mp3Player player(output, prompts);
    Mp3PlayerFrame frame(player);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame, brindle::test::deadlineMs()));
    QCOMPARE(frame.title(), u"Brindle MP3 Player 1.0"_s);

    // Widgets are looked up by object name, so renaming one in the frame gives a null pointer
    // here. The check below catches that before any of them is used.
    auto *status = frame.findChild<QLabel *>(u"Label2000"_s);
    auto *open = frame.findChild<QPushButton *>(u"Command13"_s);
    auto *pause = frame.findChild<QPushButton *>(u"Command8"_s);
    auto *back = frame.findChild<QPushButton *>(u"Command6"_s);
    auto *close = frame.findChild<QPushButton *>(u"Command7"_s);
    QVERIFY(status && open && pause && back && close);
    QCOMPARE(status->text(), u" File Playing:  None"_s);
    QCOMPARE(open->text(), u"&Open"_s);
    QCOMPARE(back->text(), u"&Back"_s);
    QCOMPARE(close->text(), u"C&lose"_s);
    QCOMPARE(pause->text(), u"&Pause"_s);
    QVERIFY(open->isEnabled() && !pause->isEnabled() && !back->isEnabled() && !close->isEnabled());

    // Queued before the click, because mouseClick() runs the button's handler before it returns
    // and the dialog asks for its answer at once.
    prompts.fileAnswers.enqueue(kSong);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(status->text(), u"Current File Playing: "_s + kSong);
    QVERIFY(!open->isEnabled() && pause->isEnabled() && back->isEnabled() && close->isEnabled());
    // The caption names what the next click will do: "Play" while paused. Back then starts the
    // song again, which turns it to "Pause".
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), u"Play"_s);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(pause->text(), u"Pause"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(status->text(), u"File Playing:  None"_s);
    // After Close the buttons are enabled as they were at load, so another song can be opened.
    QVERIFY(open->isEnabled() && !pause->isEnabled() && !back->isEnabled() && !close->isEnabled());
    QCOMPARE(output.calls.last(), u"unload"_s);
}

// The frame is a widget and needs a QApplication, which this macro creates when Qt Widgets is in
// use; the guiless variant would not do.
QTEST_MAIN(TestMp3Player)
#include "tst_mp3_player.moc"
