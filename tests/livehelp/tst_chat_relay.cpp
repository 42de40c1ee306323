/*
 * These tests run a ChatRelay in the test process on a loopback port and check what passes over
 * its connections. A test joins through ClientRig's client when it cares about what a user sees,
 * and through a bare QTcpSocket when it must send frames of its own choosing. Frames are text
 * fields split by 0x02 and ended by 0x04; CON joins, LST lists the names and MSG carries a line.
 * The relay must be listening before its port is read, because port 0 leaves the choice to the
 * system. The last test does the same against the separate brindle-chatd program and also checks
 * its exit status.
 */
#include "chat_relay.h"
#include "client_rig.h"
#include "livehelp/chat_time_text.h"
#include "support/event_deadline.h"
#include "support/required_input.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using brindle::ChatLoginFields;
using brindle::ChatRelay;
using brindle::test::ClientRig;
using brindle::test::deadlineMs;
using brindle::test::waitUntil;

namespace {

// Everything the relay received, per connection, in arrival order.
struct WireLog {
    // The lambda keeps this pointer, so a WireLog must not be copied or moved once it is
    // connected. Build it before the first client joins, or the opening CON frame is missed.
    explicit WireLog(ChatRelay &relay)
    {
        QObject::connect(&relay, &ChatRelay::bytesReceived,
                         [this](const QString &peer, const QByteArray &bytes) {
                             // A connection gets its number from its first bytes, not from when it
                             // was accepted, so of(0) is the peer that sent first.
                             if (!order.contains(peer))
                                 order.append(peer);
                             // TCP may deliver one frame in several pieces; joining them makes the
                             // comparisons independent of how they were split.
                             received[peer] += bytes;
                         });
    }
    // An index with no connection behind it yields an empty array through value(), so a missing
    // client fails the comparison instead of stopping on an out-of-range access.
    QByteArray of(int connection) const { return received.value(order.value(connection)); }
    QStringList order;
    QHash<QString, QByteArray> received;
};

// The result says whether the client connected, not whether the relay has taken the name; callers
// wait for the user list to learn that.
bool join(ClientRig &rig, quint16 port, const QString &nickname)
{
    ChatLoginFields fields{u"127.0.0.1"_s, QString::number(port), nickname};
    return rig.client.connectToServer(fields);
}

// Blocks until the connection stands and returns nullptr on failure. The parent owns the socket,
// but the tests delete it themselves so that it does not stay open into the next test.
QTcpSocket *rawClient(quint16 port, QObject *parent)
{
    auto *socket = new QTcpSocket(parent);
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(deadlineMs()) ? socket : nullptr;
}

// Stops on the number of bytes, not on their content. Wrong bytes of the right length therefore
// come back at once, and surplus bytes read in the same pass stay in the result and spoil the
// comparison.
QByteArray readUntil(QTcpSocket *socket, const QByteArray &expected)
{
    QByteArray got;
    // On a time-out the caller's comparison shows what did arrive.
    (void)waitUntil([&] {
        got += socket->readAll();
        return got.size() >= expected.size();
    });
    return got;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and the slot ending in _data supplies
// the rows for its namesake. Each in-process test has its own relay, so names and connection
// counts do not carry over.
class TestChatRelay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoClientsJoinTalkAndLeave();
    void refusesNicknamesThatBreakTheFrames_data();
    void refusesNicknamesThatBreakTheFrames();
    void relaysUnderTheJoinedNameOnly();
    void roomHasACap();
    void overLongFrameIsDropped();
    void commandLineServerStopsCleanly();
};

void TestChatRelay::twoClientsJoinTalkAndLeave()
{
    ChatRelay relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    WireLog wire(relay);
    ClientRig ann;
    ClientRig bob;
    // A sent message is followed on the wire by the time of day, after the closing 0x04. One value
    // serves both clients, so the two rigs' clocks must show the same time.
    const QByteArray time = brindle::ChatTimeText::timeOfDay(ann.clock.now().time()).toLatin1();

    QVERIFY(join(ann, relay.port(), u"Ann"_s));
    // The relay takes the name before it answers with the list.
    BRINDLE_TRY_COMPARE(ann.client.users().entries(), QStringList{u"Ann"_s});
    QCOMPARE(relay.nicknames(), QStringList{u"Ann"_s});
    QVERIFY(join(bob, relay.port(), u"bob"_s));
    BRINDLE_TRY_COMPARE(bob.client.users().entries(), (QStringList{u"Ann"_s, u"bob"_s}));
    QVERIFY(ann.waitForText(u"bob has joined the room."_s));
    // There is no wait here: once the joining line can be read, the user list must already hold
    // the new name.
    QCOMPARE(ann.client.users().entries(), (QStringList{u"Ann"_s, u"bob"_s}));

    QVERIFY(ann.client.send(u"Hello bob"_s));
    QVERIFY(bob.waitForText(u"Ann: Hello bob"_s));
    QVERIFY(ann.waitForText(u"Ann: Hello bob"_s)); // the sender sees its own line
    QVERIFY(bob.client.send(u"Hi Ann — ça va?"_s));
    QVERIFY(ann.waitForText(u"bob: Hi Ann — ça va?"_s));

    // The bytes on the wire, as the server received them.
    QCOMPARE(wire.of(0), "CON\x02"
                         "Ann\x04MSG\x02"
                         "Ann\x02Hello bob\x04" +
                             time);
    // The dash travels as the single byte 0x97 and ç as 0xE7, their Windows-1252 codes. The
    // literals are broken up because a hex escape swallows all hex digits after it: "\x02bob"
    // would start with the byte 0x2B, followed by "ob".
    QCOMPARE(wire.of(1), "CON\x02"
                         "bob\x04MSG\x02"
                         "bob\x02Hi Ann \x97 \xe7"
                         "a va?\x04" +
                             time);

    // Leaving is seen from the other side. When Ann reads the line, both her list and the relay's
    // own names must already be without bob, since neither is waited for.
    bob.client.disconnectFromServer();
    QVERIFY(ann.waitForText(u"bob has left the room."_s));
    QCOMPARE(ann.client.users().entries(), QStringList{u"Ann"_s});
    QCOMPARE(relay.nicknames(), QStringList{u"Ann"_s});
}

// Apart from the name, the rows are complete frames with a closing 0x04, so a refusal comes from
// the name and not from a frame still being awaited.
void TestChatRelay::refusesNicknamesThatBreakTheFrames_data()
{
    QTest::addColumn<QByteArray>("con");
    QTest::newRow("STX in the name") << "CON\x02"
                                        "a\x02"
                                        "b\x04"_ba;
    QTest::newRow("line break in the name") << "CON\x02"
                                               "a\r\nb\x04"_ba;
    QTest::newRow("empty name") << "CON\x02\x04"_ba;
    // This shows that 200 characters are too many, not where the limit lies.
    QTest::newRow("very long name") << "CON\x02" + QByteArray(200, 'n') + "\x04";
}

void TestChatRelay::refusesNicknamesThatBreakTheFrames()
{
    QFETCH(QByteArray, con);
    ChatRelay relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QSignalSpy log(&relay, &ChatRelay::logLine);
    QTcpSocket *socket = rawClient(relay.port(), this);
    QVERIFY(socket);
    socket->write(con);
    // The refusal reaches the client as a closed connection, so the state is polled until the
    // close arrives.
    BRINDLE_TRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(relay.nicknames().isEmpty());
    // Taking the last entry also demands that nothing was logged after the refusal up to this
    // point.
    QVERIFY(log.last().at(0).toString().startsWith(u"refused the nickname"_s));
    delete socket;
}

void TestChatRelay::relaysUnderTheJoinedNameOnly()
{
    ChatRelay relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *mallory = rawClient(relay.port(), this);
    QVERIFY(mallory);
    // A message before joining goes nowhere; a claimed name is replaced by the joined one.
    mallory->write("MSG\x02"
                   "Admin\x02"
                   "early\x04");
    mallory->write("CON\x02mal\x04");
    // The list must be the first thing to come back; an answer to the early message would stand in
    // front of it and break the comparison.
    QCOMPARE(readUntil(mallory, "LST\x02mal\r\n\x04"), "LST\x02mal\r\n\x04"_ba);
    // The time text of one message runs straight into the next frame, so the relay has to find MSG
    // behind "12:00:00 PM" and still read the frame.
    mallory->write("12:00:00 PMMSG\x02"
                   "Admin\x02trust me\x04"
                   "12:00:01 PM");
    mallory->write("MSG\x02mal\x04");
    // The second message has one field and no text. It comes back under the joined name with an
    // empty text field, not dropped.
    const QByteArray expected = "MSG\x02mal\x02trust me\x04MSG\x02mal\x02\x04";
    QCOMPARE(readUntil(mallory, expected), expected);
    delete mallory;
}

void TestChatRelay::roomHasACap()
{
    ChatRelay::Limits limits;
    // The cap counts connections, not joined names: neither client here sends a CON frame.
    limits.maxClients = 1;
    ChatRelay relay(limits);
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *first = rawClient(relay.port(), this);
    QVERIFY(first);
    // Wait until the relay has counted the first client, so that the second one surely meets a
    // full room.
    BRINDLE_TRY_COMPARE(relay.clientCount(), 1);
    QTcpSocket *second = rawClient(relay.port(), this);
    // The system completes the TCP handshake before the relay can turn anyone away, so the second
    // client does connect and sees the refusal as a close afterwards.
    QVERIFY(second);
    BRINDLE_TRY_COMPARE(second->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(first->state(), QAbstractSocket::ConnectedState);
    delete first;
    delete second;
}

void TestChatRelay::overLongFrameIsDropped()
{
    ChatRelay relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *socket = rawClient(relay.port(), this);
    QVERIFY(socket);
    socket->write("CON\x02"
                  "big\x04");
    QCOMPARE(readUntil(socket, "LST\x02"
                               "big\r\n\x04"),
             "LST\x02"
             "big\r\n\x04"_ba);
    // 204,800 bytes of text exceed what the relay accepts for a frame. The good frame goes out in
    // the same write, so its arrival proves that the relay picks up again after the 0x04 and keeps
    // the connection.
    socket->write("MSG\x02"
                  "big\x02" +
                  QByteArray(200 * 1024, 'x') +
                  "\x04MSG\x02"
                  "big\x02ok\x04");
    const QByteArray expected = "MSG\x02"
                                "big\x02ok\x04";
    QCOMPARE(readUntil(socket, expected), expected);
    delete socket;
}

void TestChatRelay::commandLineServerStopsCleanly()
{
    const QString program = qEnvironmentVariable("BRINDLE_PROGRAM_DIR") + u"/brindle-chatd"_s;
    if (!QFileInfo::exists(program))
        BRINDLE_SKIP_UNLESS_CI("brindle-chatd is not built");
    QProcess server;
    // Port 0 avoids clashes with other programs; the port really taken is read from the server's
    // first log line.
    server.start(program, {u"--port"_s, u"0"_s, u"--listen"_s, u"127.0.0.1"_s});
    QVERIFY(server.waitForStarted(deadlineMs()));
    QByteArray log;
    QVERIFY(waitUntil([&] {
        // Output may arrive in fragments. Collecting up to a line feed ensures the port number is
        // complete before it is parsed.
        log += server.readAllStandardError();
        return log.contains('\n');
    }));
    const QByteArray first = log.left(log.indexOf('\n'));
    QVERIFY2(first.startsWith("brindle-chatd: listening on 127.0.0.1:"), first.constData());
    const quint16 port = quint16(first.mid(first.lastIndexOf(':') + 1).toUInt());

    ClientRig rig;
    QVERIFY(join(rig, port, u"Staff"_s));
    // The join must be finished before the signal goes out, because the log is later searched for
    // it.
    BRINDLE_TRY_COMPARE(rig.client.users().entries(), QStringList{u"Staff"_s});
    ::kill(pid_t(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(deadlineMs()));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so NormalExit with
    // code 0 proves that the server caught the signal and shut down itself.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    log += server.readAllStandardError();
    QVERIFY(log.contains("brindle-chatd: join Staff from 127.0.0.1:"));
    QVERIFY(log.contains("brindle-chatd: stopping"));
    QVERIFY(rig.waitForText(u"> The connection to the server was lost! Press the [ESC] key to "
                            "re-connect."_s));

    // Every usage error is status 2, with one line on standard error.
    for (const QStringList &arguments :
         {QStringList{u"--port"_s, u"70000"_s}, QStringList{u"--bogus"_s}, QStringList{u"--port"_s},
          QStringList{u"extra"_s}}) {
        // The cases are a port above 65535, an unknown option, an option without its value and a
        // stray argument.
        QProcess wrong;
        wrong.start(program, arguments);
        QVERIFY(wrong.waitForFinished(deadlineMs()));
        QCOMPARE(wrong.exitCode(), 2);
        QCOMPARE(wrong.readAllStandardError().count('\n'), 1);
    }
}

// No widgets are used, so the guiless main is enough and the tests need no display.
QTEST_GUILESS_MAIN(TestChatRelay)
#include "tst_chat_relay.moc"
