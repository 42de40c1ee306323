/*
 * Drives a ChatClient over loopback sockets against a scripted server and checks the bytes it
 * sends, the lines it shows, its user list and its state through connecting, talking, loss and
 * reconnecting. ClientRig holds the client and records its lines; ScriptedPeer is the other end.
 * Both live in the test's own thread, so network traffic moves only while the event loop runs: a
 * case has to wait for a line, some bytes or a state before it checks what the other side brought
 * about.
 */
#include "client_rig.h"
#include "livehelp/chat_links.h"
#include "livehelp/chat_time_text.h"
#include "scripted_peer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ChatClient;
using brindle::ChatColor;
using brindle::ChatLine;
using brindle::ChatLoginFields;
using brindle::Prompts;
using brindle::test::ClientRig;
using brindle::test::ScriptedPeer;
using brindle::test::waitUntil;

namespace {

// A frame is its fields with 0x02 between them and 0x04 at its end: "CON", 0x02, "Bob", 0x04.
const QByteArray kStx("\x02");
const QByteArray kEot("\x04");

ChatLoginFields fieldsFor(const ScriptedPeer &peer, const QString &nickname = u"Bob"_s)
{
    return {u"127.0.0.1"_s, peer.portText(), nickname};
}

// Connects the rig to the peer and waits until the peer has the "CON" frame.
bool joinPeer(ClientRig &rig, ScriptedPeer &peer, const QString &nickname = u"Bob"_s)
{
    // connectToServer() writes the trimmed values back, so it needs a named object and not a
    // temporary.
    ChatLoginFields fields = fieldsFor(peer, nickname);
    // Counted from here, so a peer that has served earlier connections still makes this wait for
    // the new one. The peer empties its record at each new connection, so the bytes compared are
    // this connection's alone.
    const int before = peer.connections;
    return rig.client.connectToServer(fields) && peer.waitForConnections(before + 1) &&
           peer.waitForBytes("CON" + kStx + nickname.toLatin1() + kEot);
}

} // namespace

class TestChatClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectTrimsAnnouncesAndSendsCon();
    void fieldChecks_data();
    void fieldChecks();
    void sendsMessagesWithTheTimeBehindTheFrame();
    void sendingWhileNotConnected();
    void handlesFramesInAnyPieces();
    void serverClosingIsALossAndEscReconnects();
    void errorLines_data();
    void errorLines();
    void refusedConnectionShowsTheErrorLines();
    void portZeroIsANumberAndIsTried();
    void resetAndSilentServers();
    void disconnectEmptiesTheViewAndSendsNothing();
    void changeNickname();
    void oversizedFramesAreDroppedWithOneLine();
    void carryOverDoesNotLeakIntoTheNextConnection();
};

void TestChatClient::connectTrimsAnnouncesAndSendsCon()
{
    ScriptedPeer peer;
    ClientRig rig;
    ChatLoginFields fields{u"  127.0.0.1 "_s, u" "_s + peer.portText(), u" Bob  "_s};
    QSignalSpy status(&rig.client, &ChatClient::statusTextChanged);
    QVERIFY(rig.client.connectToServer(fields));
    QCOMPARE(fields.server, u"127.0.0.1"_s);
    QCOMPARE(fields.port, peer.portText());
    QCOMPARE(fields.nickname, u"Bob"_s);
    // Status and state are set when the attempt starts.
    QCOMPARE(rig.client.statusText(), u"Connected!"_s);
    QCOMPARE(rig.client.liveHelpStatus(), u"On"_s);
    QCOMPARE(rig.client.currentNickname(), u"Bob"_s);
    // These three lines are there before the event loop has run; the fourth, "> Connected!", comes
    // only when the socket reports the connection.
    QCOMPARE(
        rig.texts(),
        (QStringList{u"> Connecting to 127.0.0.1:"_s + peer.portText() + u"..."_s,
                     u"Welcome to Live Help, there is a Server Mod on, so if you need help, "
                     "please ask a question."_s,
                     u"Join our NEW Forum at "_s + brindle::ChatLinks::supportForumAddress()}));
    // The literal is split because a hex escape takes in every hex digit that follows: "\x02Bob"
    // would start with the single character 0x2B, not with 0x02 and "B".
    QVERIFY(peer.waitForBytes("CON\x02"
                              "Bob\x04"));
    QVERIFY(rig.waitForText(u"> Connected!"_s));
    QCOMPARE(rig.lines.size(), 4);
    for (const ChatLine &line : rig.lines)
        QCOMPARE(line.runs.first().color, ChatColor::fromRgb(0, 0, 128));
    // Every line sounds, whatever the sound mode.
    QCOMPARE(rig.output.played, QStringList(4, u"sysmessage.WAV"_s));
    QVERIFY(rig.client.isConnected());
    QVERIFY(rig.prompts.shown.isEmpty());
}

// The first three rows have a field that is empty after trimming; the others have a port that is
// not a number from 0 to 65535 written in digits alone. 65536 is one past the highest port, and
// the long row of nines is more than 64 bits hold, so a conversion that overflows has to count as
// invalid too.
void TestChatClient::fieldChecks_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("message");
    const QString fill = u"Please fill in all fields!"_s;
    const QString invalid = u"Invalid port value!"_s;
    QTest::newRow("empty server") << QString() << u"1234"_s << u"Bob"_s << fill;
    QTest::newRow("blank nickname") << u"host"_s << u"1234"_s << u"   "_s << fill;
    QTest::newRow("empty port") << u"host"_s << u" "_s << u"Bob"_s << fill;
    QTest::newRow("letters in the port") << u"host"_s << u"12a4"_s << u"Bob"_s << invalid;
    QTest::newRow("port above 65535") << u"host"_s << u"65536"_s << u"Bob"_s << invalid;
    QTest::newRow("digits past any integer")
        << u"host"_s << u"99999999999999999999"_s << u"Bob"_s << invalid;
    QTest::newRow("signed port") << u"host"_s << u"-80"_s << u"Bob"_s << invalid;
}

void TestChatClient::fieldChecks()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, nickname);
    QFETCH(QString, message);
    ClientRig rig;
    ChatLoginFields fields{server, port, nickname};
    QVERIFY(!rig.client.connectToServer(fields));
    QCOMPARE(rig.prompts.shown.size(), 1);
    QCOMPARE(rig.prompts.shown.at(0).text, message);
    QCOMPARE(rig.prompts.shown.at(0).icon, Prompts::Icon::Error);
    QCOMPARE(rig.prompts.shown.at(0).title, u"Brindle  Live Help"_s);
    // Nothing else happens, apart from the trimmed fields.
    QCOMPARE(fields.nickname, nickname.trimmed());
    QVERIFY(rig.lines.isEmpty());
    QCOMPARE(rig.client.statusText(), u"Not connected."_s);
    QCOMPARE(rig.client.liveHelpStatus(), QString());
    QCOMPARE(rig.client.currentNickname(), QString());
}

void TestChatClient::sendsMessagesWithTheTimeBehindTheFrame()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer, u"Zoë"_s));
    // The peer's record keeps growing during a connection, so the CON frame has to stand in front
    // of the expected messages.
    const QByteArray con = peer.received;
    const QByteArray time = brindle::ChatTimeText::timeOfDay(QTime(14, 5, 33)).toLatin1();

    QVERIFY(!rig.client.send(QString())); // an empty box sends nothing
    // Blanks only are a message; the client does not show its own line.
    QVERIFY(rig.client.send(u"  "_s));
    QVERIFY(rig.client.send(u"Grüße €"_s));
    const int linesBefore = int(rig.lines.size());
    // Each message is MSG, nickname and text, closed by 0x04, with the time after it and outside
    // the frame. The text goes out as Windows-1252: ë is 0xEB, ü 0xFC, ß 0xDF and € 0x80, which
    // Latin-1 has no euro sign for. The literal breaks before "e" because e is a hex digit and
    // would join \xdf.
    QVERIFY(peer.waitForBytes(con + "MSG\x02Zo\xeb\x02  \x04" + time +
                              "MSG\x02Zo\xeb\x02Gr\xfc\xdf"
                              "e \x80\x04" +
                              time));
    QCOMPARE(rig.lines.size(), linesBefore);
}

void TestChatClient::sendingWhileNotConnected()
{
    ClientRig rig;
    rig.colors.setTypingColor(ChatColor::fromRgb(255, 128, 0));
    QVERIFY(!rig.client.send(u"hello"_s)); // the box keeps its text
    QCOMPARE(rig.lines.size(), 1);
    QCOMPARE(rig.lines.at(0).plainText(), u"> Not connected! Cannot send message."_s);
    QCOMPARE(rig.lines.at(0).runs.at(0).color, ChatColor::fromRgb(255, 128, 0));
}

// Three writes cut the stream in the middle of a frame: "MS" ends the first, "G", 0x02, "ann",
// 0x02, "hi Bob" is the second, and the 0x04 that completes the message opens the third. The
// client has to join them into the one line "ann: hi Bob".
void TestChatClient::handlesFramesInAnyPieces()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    QVERIFY(rig.waitForText(u"> Connected!"_s));
    rig.lines.clear();
    QSignalSpy reset(&rig.client, &ChatClient::messageColorReset);

    peer.send("LST\x02zed\r\nBob\r\nann\r\n\x04"
              "ENT\x02"
              "bob\x04"
              "MS");
    // LST gives zed, Bob and ann, and ENT adds bob: names that differ only in case are separate
    // entries, sorted without regard to case. Waiting here also makes sure the client has read the
    // first write before the second leaves, so the pieces cannot arrive as one.
    QVERIFY(waitUntil([&] { return rig.client.users().entries().size() == 4; }));
    QCOMPARE(rig.client.users().entries(), (QStringList{u"ann"_s, u"Bob"_s, u"bob"_s, u"zed"_s}));
    peer.send("G\x02"
              "ann\x02hi Bob");
    // LEA matches without regard to case and takes out one entry: BOB removes Bob and leaves bob.
    // XXXX shows no line. ENTER is not ENT: it is treated as a departure, so zed goes.
    peer.send("\x04LEA\x02"
              "BOB\x04XXXX\x04"
              "ENTER\x02zed\x04");
    QVERIFY(waitUntil([&] { return rig.lines.size() == 4; }));
    QCOMPARE(rig.texts(), (QStringList{u"bob has joined the room."_s, u"ann: hi Bob"_s,
                                       u"BOB has left the room."_s, u"zed has left the room."_s}));
    // Own name in dark blue, whatever its case; others in dark red.
    QCOMPARE(rig.lines.at(0).runs.at(0).color, ChatColor::fromRgb(0, 0, 128));
    QCOMPARE(rig.lines.at(1).runs.at(0).color, ChatColor::fromRgb(128, 0, 0));
    QCOMPARE(rig.client.users().entries(), (QStringList{u"ann"_s, u"bob"_s}));
    QCOMPARE(reset.size(), 1);
}

void TestChatClient::serverClosingIsALossAndEscReconnects()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    QVERIFY(rig.waitForText(u"> Connected!"_s));
    ChatLoginFields fields = fieldsFor(peer);
    QVERIFY(!rig.client.reconnectAfterLoss(fields)); // not lost: ESC does nothing

    peer.send("MSG\x02"
              "ann\x02"
              "bye\x04");
    peer.close();
    QVERIFY(rig.waitForText(u"> The connection to the server was lost! Press the [ESC] key to "
                            "re-connect."_s));
    QCOMPARE(rig.texts().indexOf(u"ann: bye"_s) + 1,
             rig.texts().indexOf(u"> The connection to the server was lost! Press the [ESC] key "
                                 "to re-connect."_s));
    QVERIFY(rig.client.connectionLost());
    // The labels keep the values set when the attempt started. isConnected() and connectionLost()
    // are what tell a lost connection from a live one.
    QCOMPARE(rig.client.statusText(), u"Connected!"_s);
    QCOMPARE(rig.client.liveHelpStatus(), u"On"_s);
    QVERIFY(!rig.client.isConnected());

    QVERIFY(rig.client.reconnectAfterLoss(fields));
    QVERIFY(!rig.client.connectionLost());
    QVERIFY(peer.waitForConnections(2));
    QVERIFY(peer.waitForBytes("CON\x02"
                              "Bob\x04"));
}

// A full stop is added only when the description does not end in one: "Connection refused" gains
// one, "The host was not found." does not, and an empty description becomes a lone full stop.
void TestChatClient::errorLines_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("line");
    QTest::newRow("without a full stop")
        << u"Connection refused"_s << u"> Error (10061): Connection refused."_s;
    QTest::newRow("with a full stop")
        << u"The host was not found."_s << u"> Error (10061): The host was not found."_s;
    QTest::newRow("empty") << QString() << u"> Error (10061): ."_s;
}

void TestChatClient::errorLines()
{
    QFETCH(QString, description);
    QFETCH(QString, line);
    QCOMPARE(ChatClient::errorLine(10061, description), line);
}

void TestChatClient::refusedConnectionShowsTheErrorLines()
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 makes the system pick a free port. The probe is closed at the end of
        // the block, so a connection to that number is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    ClientRig rig;
    ChatLoginFields fields{u"127.0.0.1"_s, QString::number(closedPort), u"Bob"_s};
    QVERIFY(rig.client.connectToServer(fields));
    QVERIFY(rig.waitForText(u"> Press the [ESC] key to re-connect."_s));
    QCOMPARE(rig.texts().at(3), u"> Error (10061): Connection refused."_s);
    QCOMPARE(rig.texts().size(), 5);
    QVERIFY(rig.client.connectionLost());
    // The label said "Connected!" when the attempt started and still does.
    QCOMPARE(rig.client.statusText(), u"Connected!"_s);
}

// Zero is digits only and within range, so the field check lets it through; the failure comes
// later, from the socket, and counts as a loss.
void TestChatClient::portZeroIsANumberAndIsTried()
{
    ClientRig rig;
    ChatLoginFields fields{u"127.0.0.1"_s, u"0"_s, u"Bob"_s};
    QVERIFY(rig.client.connectToServer(fields));
    QVERIFY(rig.prompts.shown.isEmpty());
    QCOMPARE(rig.texts().at(0), u"> Connecting to 127.0.0.1:0..."_s);
    // Nothing listens there: the attempt fails as any refused one does.
    QVERIFY(rig.waitForText(u"> Press the [ESC] key to re-connect."_s));
    QVERIFY(rig.client.connectionLost());
}

void TestChatClient::resetAndSilentServers()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    QVERIFY(rig.waitForText(u"> Connected!"_s));
    // A server that never answers leaves the client connected and quiet.
    QTest::qWait(200);
    QVERIFY(rig.client.isConnected());
    QCOMPARE(rig.lines.size(), 4);
    peer.reset();
    QVERIFY(waitUntil([&] { return rig.client.connectionLost(); }));
    QVERIFY(rig.texts().last().contains(u"[ESC]"_s));
    QVERIFY(!rig.client.isConnected());
}

void TestChatClient::disconnectEmptiesTheViewAndSendsNothing()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    peer.send("LST\x02"
              "ann\x04");
    QVERIFY(waitUntil([&] { return rig.client.users().entries().size() == 1; }));
    QSignalSpy cleared(&rig.client, &ChatClient::conversationCleared);
    rig.client.disconnectFromServer();
    QCOMPARE(cleared.size(), 1);
    QVERIFY(rig.client.users().entries().isEmpty());
    // Capital C after a disconnect; a client that has not yet connected says "Not connected."
    QCOMPARE(rig.client.statusText(), u"Not Connected."_s);
    QCOMPARE(rig.client.liveHelpStatus(), u"Off"_s);
    QVERIFY(!rig.client.connectionLost());
    // Once the peer has seen the connection close, it has read everything
    // the client sent before closing it.
    QVERIFY(waitUntil([&] {
        return !peer.connection() ||
               peer.connection()->state() == QAbstractSocket::UnconnectedState;
    }));
    QCOMPARE(peer.received, "CON\x02"
                            "Bob\x04"_ba);
}

// The client disconnects first and checks the name afterwards, so a blank name costs the
// connection. A good name then connects again as a new connection to the same peer.
void TestChatClient::changeNickname()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    peer.send("LST\x02"
              "Bob\x04");
    QVERIFY(waitUntil([&] { return !rig.client.users().entries().isEmpty(); }));
    QSignalSpy off(&rig.client, &ChatClient::liveHelpSwitchedOff);

    // A failed check leaves the chat disconnected with an empty list.
    ChatLoginFields fields = fieldsFor(peer);
    QString nickname = u"   "_s;
    QVERIFY(!rig.client.changeNickname(fields, nickname));
    QCOMPARE(rig.prompts.shown.last().text, u"Please fill in all fields!"_s);
    QCOMPARE(rig.client.statusText(), u"Not Connected."_s);
    QVERIFY(rig.client.users().entries().isEmpty());
    QVERIFY(!rig.client.isConnected());
    QCOMPARE(off.size(), 1);

    // The baseline is taken before the good attempt, because the opening lines that
    // connectToServer() shows must not appear this time.
    const qsizetype linesBefore = rig.lines.size();
    nickname = u" Robert "_s;
    QVERIFY(rig.client.changeNickname(fields, nickname));
    QCOMPARE(nickname, u"Robert"_s);
    QCOMPARE(rig.client.currentNickname(), u"Robert"_s);
    QCOMPARE(rig.client.statusText(), u"Connected!"_s);
    QCOMPARE(rig.client.liveHelpStatus(), u"On"_s); // unchanged
    QVERIFY(peer.waitForConnections(2));
    QVERIFY(peer.waitForBytes("CON\x02Robert\x04"));
    QVERIFY(rig.waitForText(u"> Connected!"_s));
    // No line of its own: only the socket's "> Connected!".
    QCOMPARE(rig.lines.size(), linesBefore + 1);
}

void TestChatClient::oversizedFramesAreDroppedWithOneLine()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    QVERIFY(rig.waitForText(u"> Connected!"_s));
    rig.lines.clear();

    // A user list of 100,000 names, then ten megabytes without an EOT, then a real frame.
    QByteArray names = "LST\x02";
    // The names add up to 1,088,890 bytes: 488,890 digits plus six characters each for "user" and
    // the line end. The frame is sent complete, so it is dropped for its length and not for a
    // missing 0x04.
    for (int i = 0; i < 100000; ++i)
        names += "user" + QByteArray::number(i) + "\r\n";
    peer.send(names + kEot);
    const QByteArray block(1024 * 1024, 'x');
    // Ten blocks of 1,048,576 bytes make 10,485,760 without an end mark. Waiting for each to be
    // written also runs the event loop in which the client reads, so it takes the run in pieces.
    for (int i = 0; i < 10; ++i) {
        peer.send(block);
        QVERIFY(waitUntil([&] { return peer.connection()->bytesToWrite() == 0; }));
    }
    // This 0x04 closes the run of x; without it ENT would be part of the oversized frame and be
    // dropped with it.
    peer.send(kEot + "ENT\x02"
                     "ann\x04");
    QVERIFY(rig.waitForText(u"ann has joined the room."_s));
    const QString dropped = u"> A message from the server was too long and has been dropped."_s;
    // One line for each oversized frame, not one for each block or piece read.
    QCOMPARE(rig.texts().count(dropped), 2);
    QCOMPARE(rig.client.users().entries(), QStringList{u"ann"_s});
}

void TestChatClient::carryOverDoesNotLeakIntoTheNextConnection()
{
    ScriptedPeer peer;
    ClientRig rig;
    QVERIFY(joinPeer(rig, peer));
    // Sent in one write behind a whole frame: once the whole frame is shown,
    // the client holds the half one too.
    peer.send("MSG\x02"
              "zed\x02whole\x04"
              "MSG\x02"
              "ann\x02half a mess");
    QVERIFY(rig.waitForText(u"zed: whole"_s));
    peer.close();
    QVERIFY(waitUntil([&] { return rig.client.connectionLost(); }));
    ChatLoginFields fields = fieldsFor(peer);
    QVERIFY(rig.client.reconnectAfterLoss(fields));
    QVERIFY(peer.waitForConnections(2));
    QVERIFY(peer.waitForBytes("CON\x02"
                              "Bob\x04"));
    // Had the half frame been kept, these bytes would have completed it: a message from ann
    // beginning "half a messLST", and no user list at all. The entry in the list and the missing
    // text show that the new connection started empty.
    peer.send("LST\x02"
              "ann\x04");
    QVERIFY(waitUntil([&] { return !rig.client.users().entries().isEmpty(); }));
    QCOMPARE(rig.client.users().entries(), QStringList{u"ann"_s});
    QVERIFY(!rig.texts().join(u'|').contains(u"half a mess"_s));
}

QTEST_GUILESS_MAIN(TestChatClient)
#include "tst_chat_client.moc"
