/*
 * Drives the sound options window as a user would and checks that three things agree: the stored
 * setting, the mode in memory and the status line on screen. Each test builds a Fixture that joins
 * the window to a settings store in a temporary folder, so a click travels from the optionChosen
 * signal through SoundOptions to audio.txt and the mode, and shows up again in the label. Widgets
 * are found by object name, accessible name or text, so those strings are part of what is checked.
 */
#include "core/settings_store.h"
#include "core/sound_mode.h"
#include "core/sound_options.h"
#include "core/windows/sound_options_window.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::SettingsStore;
using brindle::SoundMode;
using brindle::SoundOptions;
using brindle::SoundOptionsWindow;
using brindle::test::TempProgramFolder;

namespace {

// Compares the whole accessible name, so a trailing space in a caption counts. Gives null when no
// button matches.
QAbstractButton *buttonNamed(QWidget &window, const QString &accessibleName)
{
    const QList<QAbstractButton *> buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->accessibleName() == accessibleName)
            return button;
    }
    return nullptr;
}

// A missing label gives an empty string, so the caller's comparison fails instead of the test
// crashing.
QString statusLine(QWidget &window)
{
    auto *status = window.findChild<QLabel *>(u"soundStatus"_s);
    return status ? status->text() : QString();
}

// The window with the settings and mode behind it; its choice is stored as
// the program's command stores it.
struct Fixture {
    explicit Fixture(const QString &startMode)
    {
        // The window is already built here, so it has to pick up a mode set after its
        // construction.
        mode.set(startMode);
        // With the window as context the connection ends when the window does. As the last member
        // it is destroyed first, while the options the lambda uses still exist.
        QObject::connect(&window, &SoundOptionsWindow::optionChosen, &window,
                         [this](const QString &value) { options.choose(value); });
    }
    TempProgramFolder folder;
    // Declaration order is construction order: the store needs the folder's path, the options need
    // store and mode, and the window needs the options. Moving a member up would use others that
    // aren't built yet.
    SettingsStore store{folder.path()};
    SoundMode mode;
    SoundOptions options{store, mode};
    SoundOptionsWindow window{options};
};

} // namespace

class TestSoundOptionsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksAsDescribed();
    void options_data();
    void options();
    void reopeningShowsTheChosenMode();
    void closePictureClosesIt();
};

void TestSoundOptionsWindow::looksAsDescribed()
{
    Fixture fixture(u"OFFPerm"_s);
    SoundOptionsWindow &window = fixture.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    QCOMPARE(window.objectName(), u"sound"_s);
    QCOMPARE(window.windowTitle(), u"Audio Notifications"_s);
    QVERIFY(window.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal limits mean the user can't resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(statusLine(window), u"Audio notifications are permanently disabled."_s);

    QStringList texts;
    for (QLabel *label : window.findChildren<QLabel *>())
        texts << label->text();
    // QStringList::contains() wants a label equal to the whole text, double space included.
    QVERIFY(texts.contains(u"Status of  Audio Notifications:"_s));
    QVERIFY(texts.contains(u"Options:"_s));
    QVERIFY(texts.contains(
        u"Note: If you turn off audio notifications temporaily, they will be reactivated "
        "permanently the next time the program is run. If you turn on audio notifications  "
        "temporairly, they will be deactivated permanently the next time the program is run."_s));
    QVERIFY(window.findChild<QAbstractButton *>(u"Image2"_s));
}

void TestSoundOptionsWindow::options_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("status");
    // The captions of the two temporary options end in a space, which buttonNamed() needs to
    // match.
    QTest::newRow("off for now") << u"Turn OFF Audio Notifications Temporarily "_s << u"OFFTemp"_s
                                 << u"Audio notifications are temporarily disabled."_s;
    QTest::newRow("off for good") << u"Turn OFF Audio Notifications Permanently"_s << u"OFFPerm"_s
                                  << u"Audio notifications are permanently disabled."_s;
    QTest::newRow("on for now") << u"Turn ON Audio Notifications Temporarily "_s << u"ONTemp"_s
                                << u"Audio notifications are temporarily enabled."_s;
    QTest::newRow("on for good") << u"Turn ON Audio Notifications Permanently"_s << u"ONPerm"_s
                                 << u"Audio notifications are permanently enabled."_s;
}

void TestSoundOptionsWindow::options()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, status);
    // Start from a mode different from every option's, so each click shows a change.
    Fixture fixture(value == u"ONPerm"_s ? u"OFFPerm"_s : u"ONPerm"_s);
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window, brindle::test::deadlineMs()));

    QAbstractButton *option = buttonNamed(fixture.window, caption);
    QVERIFY(option);
    QCOMPARE(option->text(), caption);
    QTest::mouseClick(option, Qt::LeftButton);

    // The whole file is compared: for OFFTemp it must hold that word in double quotes and one CR
    // LF, with nothing before or after.
    QCOMPARE(fixture.folder.read(u"audio.txt"_s), "\"" + value.toUtf8() + "\"\r\n");
    QCOMPARE(fixture.mode.value(), value);
    QCOMPARE(statusLine(fixture.window), status);
}

void TestSoundOptionsWindow::reopeningShowsTheChosenMode()
{
    Fixture fixture(u"ONPerm"_s);
    fixture.window.show();
    buttonNamed(fixture.window, u"Turn OFF Audio Notifications Temporarily "_s)->click();
    fixture.window.close();
    // Another part of the program may change the mode while the window is closed.
    fixture.mode.set(u"ONTemp"_s);
    fixture.window.show();
    // The text for OFFTemp here would mean that the label kept the state from before the close.
    QCOMPARE(statusLine(fixture.window), u"Audio notifications are temporarily enabled."_s);
}

void TestSoundOptionsWindow::closePictureClosesIt()
{
    Fixture fixture(u"ONPerm"_s);
    fixture.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window, brindle::test::deadlineMs()));
    auto *close = fixture.window.findChild<QAbstractButton *>(u"Image2"_s);
    QVERIFY(close);
    // A picture shows no text, so a screen reader depends on this name.
    QVERIFY(!close->accessibleName().isEmpty());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!fixture.window.isVisible());
}

QTEST_MAIN(TestSoundOptionsWindow)
#include "tst_sound_options_window.moc"
