/*
 * These tests operate ChatWindow as a user would, finding its controls by object name, typing and
 * clicking, then reading back texts, colours and lists. WindowRig makes the window and supplies
 * replaceable surroundings: the program folder, the clock, the prompts, the shell and the check
 * for a second copy. Tests that need a conversation add a ChatRelay on loopback and, for the other
 * party, a ClientRig. The window must be opened before its controls are used. Results of a click
 * are compared directly, while whatever comes back through the relay or depends on deferred
 * deletion is polled for.
 */
#include "chat_relay.h"
#include "client_rig.h"
#include "livehelp/chat_links.h"
#include "livehelp/chat_time_text.h"
#include "livehelp/windows/color_swatch.h"
#include "livehelp/windows/conversation_view.h"
#include "window_rig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;
using brindle::ChatColor;
using brindle::ChatLoginFields;
using brindle::ChatRelay;
using brindle::ChatWindow;
using brindle::ColorSwatch;
using brindle::ConversationView;
using brindle::Prompts;
using brindle::test::ClientRig;
using brindle::test::WindowRig;

namespace {

// Searches the whole tree below the window, and both the type and the object name must match: a
// label asked for as a QLineEdit counts as missing. The callers mostly use the result at once, so
// the warning is what tells which control was not found.
template <typename T> T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning("no control named %s", qPrintable(name));
    return found;
}

QStringList conversationLines(ChatWindow *window)
{
    // The box's text may end in a line feed, which split() turns into one empty last entry:
    // "a\nb\n" gives a, b and an empty string. Removing it makes the size the number of lines, and
    // an empty box gives an empty list.
    QStringList lines = child<ConversationView>(window, u"rtbChat"_s)->toPlainText().split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Looks at the first line whose whole text matches, so of several equal lines the oldest decides.
// The position counts characters from 0 and must lie inside the line. With no match the colour is
// invalid and equals none of the expected ones.
QColor colourOfLine(ChatWindow *window, const QString &text, int position = 0)
{
    QTextDocument *document = child<ConversationView>(window, u"rtbChat"_s)->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() == text) {
            QTextCursor cursor(block);
            // A cursor's charFormat() describes the character before it, hence the extra step:
            // position 6 in "ann: hello Bob" puts the cursor at 7 and reads the "e" of hello.
            cursor.setPosition(block.position() + position + 1);
            return cursor.charFormat().foreground().color();
        }
    }
    return {};
}

// Names come in the order shown, so comparing the result checks the sorting as well.
QStringList listed(ChatWindow *window)
{
    QStringList names;
    auto *list = child<QListWidget>(window, u"lstUsers"_s);
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

// Returns nullptr both when the palette has no such colour and when its swatch is disabled, so a
// null result means that the user cannot pick the colour there.
ColorSwatch *swatchOf(QWidget *options, const QString &palette, const QString &colour)
{
    for (ColorSwatch *swatch : child<QWidget>(options, palette)->findChildren<ColorSwatch *>()) {
        if (swatch->accessibleName() == colour && swatch->isEnabled())
            return swatch;
    }
    return nullptr;
}

// Fills in the login fields and presses Connect without judging the outcome; callers look at the
// status label or at the relay's names.
void connectWindow(ChatWindow *window, quint16 port, const QString &nickname)
{
    child<QLineEdit>(window, u"txtServer"_s)->setText(u"127.0.0.1"_s);
    child<QLineEdit>(window, u"txtPort"_s)->setText(QString::number(port));
    child<QLineEdit>(window, u"txtNickname"_s)->setText(nickname);
    child<QAbstractButton>(window, u"cmdConnect"_s)->click();
}

} // namespace

// The slots share no window: each makes its own rig, so files, prompts and colours from one test
// do not show up in another.
class TestChatWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksAsDescribed();
    void loadReadsAndUnloadStoresTheServerAddress();
    void secondCopyClosesWithoutErasingTheAddress();
    void chatsThroughTheServer();
    void typedKeys();
    void nicknameWindow();
    void optionsRecolourTheChat();
    void linksAndLog();
    void savedLogHoldsMoreThanTheBox();
};

void TestChatWindow::looksAsDescribed()
{
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    QVERIFY(QTest::qWaitForWindowExposed(window, brindle::test::deadlineMs()));
    QCOMPARE(window->objectName(), u"chatclient"_s);
    QCOMPARE(window->windowTitle(), u"Brindle  Live Help"_s);
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(child<QGroupBox>(window, u"LiveHelpFrame"_s)->isVisible());
    QCOMPARE(child<QGroupBox>(window, u"LiveHelpFrame"_s)->title(), u"Live Help and Support"_s);
    const QList<std::pair<QString, QString>> buttons = {
        {u"cmdConnect"_s, u"&Connect »"_s},
        {u"Command12"_s, u"&Disconnect"_s},
        {u"Command3"_s, u"Chat Terms of Service"_s},
        {u"Command11"_s, u"Connection Problems? Check for Updated Chat IP HERE"_s},
        {u"Command9"_s, u"Change your &Nickname"_s},
        {u"Command10"_s, u"Save Conversation Log"_s},
        {u"cmdSend"_s, u"&Send Message"_s},
        {u"Label4"_s, u"Click here for chat options"_s}};
    // text() returns the caption with its ampersand, so this fixes the accelerator keys along with
    // the wording.
    for (const auto &[name, caption] : buttons)
        QCOMPARE(child<QAbstractButton>(window, name)->text(), caption);
    // No ServerIP.txt was written to this rig's folder, so the server field stays empty, while
    // port and nickname have built-in defaults.
    QCOMPARE(child<QLineEdit>(window, u"txtServer"_s)->text(), QString());
    QCOMPARE(child<QLineEdit>(window, u"txtPort"_s)->text(), u"1234"_s);
    QCOMPARE(child<QLineEdit>(window, u"txtPort"_s)->maxLength(), 5);
    QCOMPARE(child<QLineEdit>(window, u"txtNickname"_s)->text(), u"Client"_s);
    QCOMPARE(child<QLabel>(window, u"lblStatus"_s)->text(), u"Not connected."_s);
    QCOMPARE(child<QLabel>(window, u"Label2"_s)->text(), u"Live Help Client Version 1.4"_s);
    QCOMPARE(child<QLabel>(window, u"txtClock"_s)->text(),
             brindle::ChatTimeText::clock(rig.clock.now()));
    QCOMPARE(child<QAction>(window, u"mnuForums"_s)->text(), u"Support Forums"_s);
    QCOMPARE(child<QAction>(window, u"mnuCheck"_s)->text(),
             u"Check for an Updated Server IP  Address"_s);
    QCOMPARE(child<ColorSwatch>(window, u"Label9"_s)->color(), ChatColor::fromRgb(0, 0, 128));
    // These two fields exist but stay hidden. The window keeps values in them: "On" or "Off" for
    // the connection in Text1, the chosen log folder in loglocationtxt.
    QVERIFY(!child<QLineEdit>(window, u"Text1"_s)->isVisible());
    QVERIFY(!child<QLineEdit>(window, u"loglocationtxt"_s)->isVisible());
    QVERIFY(child<QWidget>(window, u"playerFrameArea"_s));

    // The widget starts without a parent. setPlayerFrame() moves it into the frame area, which
    // then owns it, so the test does not delete it.
    auto *player = new QWidget;
    player->setObjectName(u"MP3Player"_s);
    window->setPlayerFrame(player);
    QCOMPARE(player->parentWidget(), child<QWidget>(window, u"playerFrameArea"_s));
}

void TestChatWindow::loadReadsAndUnloadStoresTheServerAddress()
{
    WindowRig rig;
    // Of several lines the last one counts, and its quotes are stripped: the field shows
    // chat.example.org, not old.example.org.
    rig.folder.write(u"ServerIP.txt"_s, "\"old.example.org\"\r\n\"chat.example.org\"\r\n");
    ChatWindow *window = rig.make();
    // The spy has to be in place before open(), since opening already asks the player to stop
    // once; closing asks a second time.
    QSignalSpy stops(window, &ChatWindow::playerStopRequested);
    QVERIFY(window->open());
    QCOMPARE(stops.size(), 1);
    QCOMPARE(child<QLineEdit>(window, u"txtServer"_s)->text(), u"chat.example.org"_s);
    child<QLineEdit>(window, u"txtServer"_s)->setText(u"10.0.0.9"_s);
    window->close();
    QCOMPARE(stops.size(), 2);
    // Closing replaces the whole file with one quoted line, so neither of the two former addresses
    // survives.
    QCOMPARE(rig.folder.read(u"ServerIP.txt"_s), "\"10.0.0.9\"\r\n"_ba);
    // The window deletes itself some time after close(), so its end is polled for and the plain
    // pointer must not be used from here on.
    BRINDLE_TRY_VERIFY(rig.window.isNull()); // every opening is a fresh window
}

void TestChatWindow::secondCopyClosesWithoutErasingTheAddress()
{
    WindowRig rig;
    rig.folder.write(u"ServerIP.txt"_s, "\"chat.example.org\"\r\n");
    rig.instance.onlyCopy = false;
    ChatWindow *window = rig.make();
    // open() itself refuses when another copy is running: it shows one prompt and returns false.
    QVERIFY(!window->open());
    QCOMPARE(rig.prompts.shown.size(), 1);
    QCOMPARE(rig.prompts.shown.at(0).text, u"This program is already running"_s);
    QCOMPARE(rig.prompts.shown.at(0).icon, Prompts::Icon::None);
    BRINDLE_TRY_VERIFY(rig.window.isNull());
    // Checked after the window is gone, so that a write made during its destruction would be
    // noticed too. The refused copy never loaded the address, and storing its empty field would
    // wipe the one in the file.
    QCOMPARE(rig.folder.read(u"ServerIP.txt"_s), "\"chat.example.org\"\r\n"_ba);
}

void TestChatWindow::chatsThroughTheServer()
{
    ChatRelay relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    // The blanks around the name are trimmed, and the field is rewritten with the trimmed form.
    connectWindow(window, relay.port(), u" Bob "_s);
    QCOMPARE(child<QLineEdit>(window, u"txtNickname"_s)->text(), u"Bob"_s);
    // The status is read without waiting, so the connection must be made by the time the click
    // returns. The user list travels through the relay and does need a wait.
    QCOMPARE(child<QLabel>(window, u"lblStatus"_s)->text(), u"Connected!"_s);
    QCOMPARE(child<QLineEdit>(window, u"Text1"_s)->text(), u"On"_s);
    BRINDLE_TRY_COMPARE(listed(window), QStringList{u"Bob"_s});

    ClientRig ann;
    ChatLoginFields fields{u"127.0.0.1"_s, QString::number(relay.port()), u"ann"_s};
    QVERIFY(ann.client.connectToServer(fields));
    // The list is sorted without regard to case. By character codes "Bob" would stand before
    // "ann".
    BRINDLE_TRY_COMPARE(listed(window), (QStringList{u"ann"_s, u"Bob"_s}));
    QVERIFY(ann.client.send(u"hello Bob"_s));
    BRINDLE_TRY_VERIFY(conversationLines(window).contains(u"ann: hello Bob"_s));

    // Enter sends and empties the box; Enter in an empty box sends nothing.
    auto *message = child<QPlainTextEdit>(window, u"txtMsg"_s);
    message->setFocus();
    QTest::keyClicks(message, u"hi ann"_s);
    QTest::keyClick(message, Qt::Key_Return);
    QCOMPARE(message->toPlainText(), QString());
    QVERIFY(ann.waitForText(u"Bob: hi ann"_s));
    BRINDLE_TRY_VERIFY(conversationLines(window).contains(u"Bob: hi ann"_s));
    // Count the lines only after the window's own message has come back, or that late line would
    // look like the result of the second Enter.
    const int lines = int(conversationLines(window).size());
    QTest::keyClick(message, Qt::Key_Return);
    QCOMPARE(message->toPlainText(), QString());
    // That nothing arrives cannot be polled for, so a line sent by mistake gets a short time to
    // come back before the count is compared.
    QTest::qWait(100);
    QCOMPARE(conversationLines(window).size(), lines);

    // On another person's line the name is dark red and the text after it black. One's own name
    // and the status lines are dark blue, and joining notices are green.
    QCOMPARE(colourOfLine(window, u"ann: hello Bob"_s), QColor(128, 0, 0));
    QCOMPARE(colourOfLine(window, u"ann: hello Bob"_s, 6), QColor(Qt::black));
    QCOMPARE(colourOfLine(window, u"Bob: hi ann"_s), QColor(0, 0, 128));
    QCOMPARE(colourOfLine(window, u"> Connected!"_s), QColor(0, 0, 128));
    QCOMPARE(colourOfLine(window, u"ann has joined the room."_s, 5), QColor(0, 128, 0));

    ann.client.disconnectFromServer();
    BRINDLE_TRY_COMPARE(listed(window), QStringList{u"Bob"_s});
    // There is no wait here: the leaving line must be in the box by the time the list has changed.
    QVERIFY(conversationLines(window).contains(u"ann has left the room."_s));

    // A lost connection comes back with ESC.
    relay.stop();
    BRINDLE_TRY_VERIFY(window->client().connectionLost());
    QTest::keyClick(window, Qt::Key_Escape);
    // ESC must clear the lost state at once, within the handling of the key.
    QVERIFY(!window->client().connectionLost());

    child<QAbstractButton>(window, u"Command12"_s)->click();
    // Note the capital C: after a disconnect the label reads "Not Connected.", whereas a freshly
    // opened window says "Not connected.".
    QCOMPARE(child<QLabel>(window, u"lblStatus"_s)->text(), u"Not Connected."_s);
    QCOMPARE(child<QLineEdit>(window, u"Text1"_s)->text(), u"Off"_s);
    // Disconnecting also empties the conversation and the user list, so a test that wants to read
    // either must do so before this click.
    QCOMPARE(child<ConversationView>(window, u"rtbChat"_s)->toPlainText(), QString());
    QVERIFY(listed(window).isEmpty());
}

void TestChatWindow::typedKeys()
{
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    auto *port = child<QLineEdit>(window, u"txtPort"_s);
    port->clear();
    port->setFocus();
    // The letters, the hyphen and the blank are swallowed and the digits stay, so the eight typed
    // characters leave 1234.
    QTest::keyClicks(port, u"1a2-3 4x"_s);
    QCOMPARE(port->text(), u"1234"_s);
    QTest::keyClick(port, Qt::Key_Backspace);
    QCOMPARE(port->text(), u"123"_s);
    // The field holds 123, so 4 and 5 still fit and the 6 is refused.
    QTest::keyClicks(port, u"456"_s);
    QCOMPARE(port->text(), u"12345"_s); // five characters at most

    auto *message = child<QPlainTextEdit>(window, u"txtMsg"_s);
    // The 1,024 character limit also holds for text set by the program, not just for typed keys:
    // 1,100 characters are cut down to it.
    message->setPlainText(QString(1100, u'x'));
    QCOMPARE(message->toPlainText().size(), 1024);
    // Sending while not connected shows the line in the typing colour and keeps the text.
    child<QAbstractButton>(window, u"cmdSend"_s)->click();
    QCOMPARE(conversationLines(window), QStringList{u"> Not connected! Cannot send message."_s});
    QCOMPARE(message->toPlainText().size(), 1024);
}

void TestChatWindow::nicknameWindow()
{
    ChatRelay relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    // Watching starts before the first click, so the count of one further down also proves that
    // the refusal while unconnected did not signal a switch-off.
    QSignalSpy off(window, &ChatWindow::liveHelpSwitchedOff);
    child<QAbstractButton>(window, u"Command9"_s)->click();
    QCOMPARE(rig.prompts.shown.last().text,
             u"You must first connect to Live Help before  you can change your nickname."_s);
    QCOMPARE(rig.prompts.shown.last().icon, Prompts::Icon::None);

    connectWindow(window, relay.port(), u"Bob"_s);
    BRINDLE_TRY_COMPARE(relay.nicknames(), QStringList{u"Bob"_s});
    // An edit made in this field after connecting is not the name in use. Opening the nickname
    // window puts the connected name back.
    child<QLineEdit>(window, u"txtNickname"_s)->setText(u"typed later"_s);
    child<QAbstractButton>(window, u"Command9"_s)->click();
    QWidget *nickname = window->findChild<QWidget *>(u"frmNickname"_s);
    QVERIFY(nickname && nickname->isVisible());
    QCOMPARE(nickname->windowTitle(), u"Change Your Nickname"_s);
    QCOMPARE(child<QLineEdit>(window, u"txtNickname"_s)->text(), u"Bob"_s);
    // Both windows have a txtNickname, so this search starts at the nickname window. From the chat
    // window the same name gives the chat's own field, as the two different texts show.
    auto *field = nickname->findChild<QLineEdit *>(u"txtNickname"_s);
    QCOMPARE(field->text(), QString());

    // An empty name: the window stays and the chat stays disconnected.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(rig.prompts.shown.last().text, u"Please fill in all fields!"_s);
    QCOMPARE(rig.prompts.shown.last().icon, Prompts::Icon::Error);
    QVERIFY(nickname->isVisible());
    // The old connection is closed before the new name is checked, so a rejected name leaves the
    // user offline until a valid one is entered.
    QCOMPARE(child<QLabel>(window, u"lblStatus"_s)->text(), u"Not Connected."_s);
    QCOMPARE(off.size(), 1);
    BRINDLE_TRY_VERIFY(relay.nicknames().isEmpty());

    QTest::keyClicks(field, u" Robert"_s);
    // A valid name reconnects through the same server and closes the nickname window; the leading
    // blank is trimmed on the way.
    child<QAbstractButton>(nickname, u"cmdConnect"_s)->click();
    BRINDLE_TRY_VERIFY(!window->findChild<QWidget *>(u"frmNickname"_s));
    BRINDLE_TRY_COMPARE(relay.nicknames(), QStringList{u"Robert"_s});
    QCOMPARE(window->client().currentNickname(), u"Robert"_s);
    QCOMPARE(child<QLabel>(window, u"lblStatus"_s)->text(), u"Connected!"_s);
    // The chat window's own field keeps the nickname from before the change.
    QCOMPARE(child<QLineEdit>(window, u"txtNickname"_s)->text(), u"Bob"_s);
    // Opened again, the nickname window starts empty and shows the new name in the chat's field.
    child<QAbstractButton>(window, u"Command9"_s)->click();
    QCOMPARE(window->findChild<QWidget *>(u"frmNickname"_s)
                 ->findChild<QLineEdit *>(u"txtNickname"_s)
                 ->text(),
             QString());
    QCOMPARE(child<QLineEdit>(window, u"txtNickname"_s)->text(), u"Robert"_s);
}

void TestChatWindow::optionsRecolourTheChat()
{
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    // Remembered so that the background change below can be shown to leave the typing swatch
    // alone.
    const QColor typingBefore = child<ColorSwatch>(window, u"Label7"_s)->drawnColor();
    child<QAbstractButton>(window, u"Label4"_s)->click();
    QWidget *options = window->findChild<QWidget *>(u"colorfont"_s);
    QVERIFY(options && options->isVisible());
    QCOMPARE(options->windowTitle(), u"Brindle Live Help- Chat Options"_s);
    QCOMPARE(child<ColorSwatch>(options, u"Label51"_s)->color(), ChatColor::fromRgb(0, 0, 128));

    // A picked colour takes effect at once, with no confirmation: in both text boxes, in the chat
    // window's swatch and in the matching swatch of the options window.
    swatchOf(options, u"backgroundPalette"_s, u"White"_s)->click();
    const QColor white(Qt::white);
    QCOMPARE(child<ConversationView>(window, u"rtbChat"_s)->palette().color(QPalette::Base), white);
    QCOMPARE(child<QPlainTextEdit>(window, u"txtMsg"_s)->palette().color(QPalette::Base), white);
    QCOMPARE(child<ColorSwatch>(window, u"Label8"_s)->drawnColor(), white);
    QCOMPARE(child<ColorSwatch>(options, u"Label24"_s)->drawnColor(), white);
    QCOMPARE(child<ColorSwatch>(window, u"Label7"_s)->drawnColor(), typingBefore);

    // Typing colour works the same way on the message box, here as the text colour of its palette.
    swatchOf(options, u"typingPalette"_s, u"Orange"_s)->click();
    QCOMPARE(child<QPlainTextEdit>(window, u"txtMsg"_s)->palette().color(QPalette::Text),
             QColor(255, 128, 0));
    QCOMPARE(child<ColorSwatch>(window, u"Label7"_s)->color(), ChatColor::fromRgb(255, 128, 0));
    QCOMPARE(child<ColorSwatch>(options, u"Label12"_s)->color(), ChatColor::fromRgb(255, 128, 0));

    swatchOf(options, u"serverMessagePalette"_s, u"Purple"_s)->click();
    QCOMPARE(child<ColorSwatch>(window, u"Label9"_s)->color(), ChatColor::fromRgb(128, 0, 128));
    // Dark Blue cannot be chosen as background: the helper finds no enabled swatch of that name in
    // this palette.
    QVERIFY(!swatchOf(options, u"backgroundPalette"_s, u"Dark Blue"_s));
    child<QAbstractButton>(options, u"Command1"_s)->click();
    BRINDLE_TRY_VERIFY(!window->findChild<QWidget *>(u"colorfont"_s));

    // New status lines take the new colour; the typing colour marks the refusal.
    child<QLineEdit>(window, u"txtServer"_s)->setText(u"127.0.0.1"_s);
    // Whether anything answers on this port does not matter, since the line checked is the one
    // written when the attempt begins.
    child<QLineEdit>(window, u"txtPort"_s)->setText(u"9"_s);
    child<QAbstractButton>(window, u"cmdConnect"_s)->click();
    QCOMPARE(colourOfLine(window, u"> Connecting to 127.0.0.1:9..."_s), QColor(128, 0, 128));
    // Disconnecting empties the box, so the refusal looked up below can only come from the sends
    // that follow.
    child<QAbstractButton>(window, u"Command12"_s)->click();
    child<QAbstractButton>(window, u"cmdSend"_s)->click();
    child<QPlainTextEdit>(window, u"txtMsg"_s)->setPlainText(u"x"_s);
    child<QAbstractButton>(window, u"cmdSend"_s)->click();
    QCOMPARE(colourOfLine(window, u"> Not connected! Cannot send message."_s), QColor(255, 128, 0));
}

void TestChatWindow::linksAndLog()
{
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    QSignalSpy terms(window, &ChatWindow::termsOfServiceRequested);
    child<QAbstractButton>(window, u"Command3"_s)->click();
    // The window does not show the terms itself but signals its owner. The list of opened
    // addresses below holds the forum alone, which proves that this click opened nothing through
    // the shell.
    QCOMPARE(terms.size(), 1);
    child<QAction>(window, u"mnuForums"_s)->trigger();
    QCOMPARE(rig.shell.opened, QList<QUrl>{brindle::ChatLinks::supportForumUrl()});

    // Sending an empty box adds no line, which is why the saved log below holds the refusal once
    // and not twice.
    child<QAbstractButton>(window, u"cmdSend"_s)->click();
    child<QPlainTextEdit>(window, u"txtMsg"_s)->setPlainText(u"x"_s);
    child<QAbstractButton>(window, u"cmdSend"_s)->click();
    const QString logs = rig.folder.makeFolder(u"logs"_s);
    // The answer must be queued before the click, because the folder prompt takes it while the
    // click is being handled.
    rig.prompts.folderAnswers.enqueue(logs);
    child<QAbstractButton>(window, u"Command10"_s)->click();
    // The file name comes from the date of the rig's clock. The conversation's line ends in CR LF,
    // and one more CR LF closes the file.
    QCOMPARE(rig.folder.read(u"logs/2008-02-13log.txt"_s),
             "> Not connected! Cannot send message.\r\n\r\n"_ba);
    QCOMPARE(rig.attention.shown, QStringList{u"Live Help Conversation Log Saved To "_s + logs});
    QCOMPARE(child<QLineEdit>(window, u"loglocationtxt"_s)->text(), logs);
}

// The box shows the last 5,000 lines; the saved log has the whole conversation.
void TestChatWindow::savedLogHoldsMoreThanTheBox()
{
    WindowRig rig;
    ChatWindow *window = rig.make();
    QVERIFY(window->open());
    // Setting the text once is enough: a refused send keeps it in the box, so the later clicks
    // find it again.
    child<QPlainTextEdit>(window, u"txtMsg"_s)->setPlainText(u"x"_s);
    auto *send = child<QAbstractButton>(window, u"cmdSend"_s);
    // One hundred lines more than the box can show, so a log built from the box would come out
    // short.
    const int lines = ConversationView::kMaxLines + 100;
    for (int i = 0; i < lines; ++i)
        send->click(); // not connected: one line each
    QVERIFY(conversationLines(window).size() <= ConversationView::kMaxLines);

    const QString logs = rig.folder.makeFolder(u"logs"_s);
    rig.prompts.folderAnswers.enqueue(logs);
    child<QAbstractButton>(window, u"Command10"_s)->click();
    const QByteArray saved = rig.folder.read(u"logs/2008-02-13log.txt"_s);
    QCOMPARE(saved.count("> Not connected! Cannot send message.\r\n"), lines);
    // sizeof counts the terminating zero, hence the minus one: 39 bytes a line, plus 2 for the
    // closing CR LF. The exact size also rules out a notice about dropped lines, which the count
    // above would not reveal.
    QCOMPARE(saved.size(),
             lines * qsizetype(sizeof("> Not connected! Cannot send message.\r\n") - 1) + 2);
}

// The widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestChatWindow)
#include "tst_chat_window.moc"
