/*
 * Checks the path between bytes and chat events in its separate stages, without a socket.
 * FrameReader cuts arriving bytes at each EOT and keeps the unfinished rest, Windows1252 turns
 * bytes into text and back, and dispatch reads one frame's text into a ChatFrame or gives nothing.
 * For the other direction, the client's own frames are compared byte for byte. The reader tests
 * feed the same stream in different pieces, because the result must not depend on how the bytes
 * arrive.
 */
#include "livehelp/chat_protocol.h"
#include "livehelp/frame_reader.h"
#include "livehelp/windows_1252.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ChatFrame;
using brindle::FrameReader;
using brindle::Windows1252;
namespace chat_protocol = brindle::chat_protocol;
using Kind = ChatFrame::Kind;

// Lets both types serve as table columns; the optional form is what dispatch returns, with an
// empty one for a frame that is ignored.
Q_DECLARE_METATYPE(ChatFrame)
Q_DECLARE_METATYPE(std::optional<ChatFrame>)

namespace {

// The separator as text, since dispatch works on decoded strings and not on bytes.
QString stx()
{
    return QString(QChar(2));
}

// Feeds the pieces to one reader in order, so what one piece leaves unfinished is completed by the
// next. The count is added to dropped and not stored over it, so callers start it at zero.
QList<QByteArray> feedAll(FrameReader &reader, const QList<QByteArray> &pieces,
                          int *dropped = nullptr)
{
    QList<QByteArray> frames;
    for (const QByteArray &piece : pieces) {
        const FrameReader::Result result = reader.feed(piece);
        frames += result.frames;
        if (dropped)
            *dropped += result.framesDropped;
    }
    return frames;
}

// This and the two helpers below fill the fields a kind does not use with empty values, since the
// comparison covers the whole frame: kind, nickname, text, names, joined.
ChatFrame message(const QString &nickname, const QString &text)
{
    return ChatFrame{Kind::Message, nickname, text, {}, false};
}

ChatFrame presence(const QString &nickname, bool joined)
{
    return ChatFrame{Kind::Presence, nickname, {}, {}, joined};
}

ChatFrame users(const QStringList &names)
{
    return ChatFrame{Kind::UserList, {}, {}, names, false};
}

} // namespace

// The tests follow the stages in turn: characters, frames, then the meaning of a frame, and last
// the frames the client writes.
class TestChatProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codecRoundTrip_data();
    void codecRoundTrip();
    void everyByteDecodesAndEncodesBack();
    void framesAcrossArrivals_data();
    void framesAcrossArrivals();
    void overLongFrameIsDroppedWhole();
    void randomSplitsGiveTheSameFrames();
    void dispatch_data();
    void dispatch();
    void clientFramesByteForByte();
};

// The third column is what comes back from the bytes. It equals the first column unless a
// character has no place in the code page, in which case the loss shows up as "?".
void TestChatProtocol::codecRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("ascii") << u"Hello, Bob"_s << "Hello, Bob"_ba << u"Hello, Bob"_s;
    QTest::newRow("latin-1 letters") << u"Grüße"_s
                                     << "Gr\xfc\xdf"
                                        "e"_ba
                                     << u"Grüße"_s;
    QTest::newRow("euro and quotes")
        << u"€ “x” – …"_s << "\x80 \x93x\x94 \x96 \x85"_ba << u"€ “x” – …"_s;
    QTest::newRow("not in the code page") << u"Ω→"_s << "??"_ba << u"??"_s;
    // The emoji takes two UTF-16 units in a QString but must give a single "?", so the encoder has
    // to treat the surrogate pair as one character.
    QTest::newRow("outside the basic plane is one character") << u"a😀b"_s << "a?b"_ba << u"a?b"_s;
}

void TestChatProtocol::codecRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    QCOMPARE(Windows1252::encode(text), bytes);
    QCOMPARE(Windows1252::decode(bytes), decoded);
}

// Windows-1252 leaves a few bytes such as 0x81 unassigned. They still need a character each, and a
// different one each, or encoding could not restore the original bytes.
void TestChatProtocol::everyByteDecodesAndEncodesBack()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = Windows1252::decode(all);
    // One UTF-16 unit for each byte, so positions in the text and in the bytes agree.
    QCOMPARE(text.size(), 256);
    QCOMPARE(Windows1252::encode(text), all);
}

// Frames are expected without their EOT. The last column is what the reader still holds after the
// final arrival.
void TestChatProtocol::framesAcrossArrivals_data()
{
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QByteArray>("carryOver");
    QTest::newRow("one frame") << QList<QByteArray>{"MSG\x02"
                                                    "a\x02hi\x04"}
                               << QList<QByteArray>{"MSG\x02"
                                                    "a\x02hi"}
                               << QByteArray();
    QTest::newRow("two frames in one arrival") << QList<QByteArray>{"ENT\x02"
                                                                    "a\x04LEA\x02"
                                                                    "b\x04"}
                                               << QList<QByteArray>{"ENT\x02"
                                                                    "a",
                                                                    "LEA\x02"
                                                                    "b"}
                                               << QByteArray();
    // The first arrival ends in the middle of a word. "ENT" is given out at once, while "MSG", the
    // name and "he" wait for "llo" and the EOT.
    QTest::newRow("second piece after an earlier frame") << QList<QByteArray>{"ENT\x02"
                                                                              "a\x04MSG\x02"
                                                                              "b\x02he",
                                                                              "llo\x04"}
                                                         << QList<QByteArray>{"ENT\x02"
                                                                              "a",
                                                                              "MSG\x02"
                                                                              "b\x02hello"}
                                                         << QByteArray();
    // Neither the verb nor the name arrives whole, so the reader has to join three pieces before
    // it has a frame to give.
    QTest::newRow("three pieces without an EOT in the first two")
        << QList<QByteArray>{"MS",
                             "G\x02"
                             "bo",
                             "b\x02yes\x04"}
        << QList<QByteArray>{"MSG\x02"
                             "bob\x02yes"}
        << QByteArray();
    QTest::newRow("unfinished frame is kept") << QList<QByteArray>{"LST\x02"
                                                                   "a\r\n"}
                                              << QList<QByteArray>{}
                                              << "LST\x02"
                                                 "a\r\n"_ba;
    // The reader does not judge content: two EOTs give two empty frames, and it is dispatch that
    // turns an empty text into nothing.
    QTest::newRow("lone EOTs give empty frames")
        << QList<QByteArray>{"\x04\x04"} << QList<QByteArray>{"", ""} << QByteArray();
}

void TestChatProtocol::framesAcrossArrivals()
{
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QByteArray, carryOver);
    FrameReader reader;
    QCOMPARE(feedAll(reader, arrivals), frames);
    // Read after the feeding above, which is what fills it.
    QCOMPARE(reader.carryOver(), carryOver);
}

// A frame above the cap disappears from its verb to its EOT and is counted once; the frames around
// it are untouched.
void TestChatProtocol::overLongFrameIsDroppedWhole()
{
    // With a cap of 16, "MSG", STX, "bob", STX and ten "x" make 18 bytes, so the limit is passed
    // in the second arrival. The 40 "y" and the "zz" belong to the same frame and are discarded up
    // to the EOT, after which the leave is read normally.
    FrameReader reader(16);
    int dropped = 0;
    // The long frame comes in pieces, and its tail must not pass for a frame.
    const QList<QByteArray> frames = feedAll(reader,
                                             {"ENT\x02"
                                              "a\x04MSG\x02",
                                              "bob\x02" + QByteArray(10, 'x'), QByteArray(40, 'y'),
                                              "zz\x04LEA\x02"
                                              "a\x04"},
                                             &dropped);
    QCOMPARE(frames, (QList<QByteArray>{"ENT\x02"
                                        "a",
                                        "LEA\x02"
                                        "a"}));
    QCOMPARE(dropped, 1);
    QVERIFY(reader.carryOver().isEmpty());

    // Ten megabytes without an EOT hold no more than the cap.
    FrameReader big;
    // 160 chunks of 64 KiB are 10 MiB. The held bytes are checked after every chunk, so growth
    // that is only trimmed at the end would be noticed.
    const QByteArray chunk(64 * 1024, 'q');
    int bigDropped = 0;
    for (int i = 0; i < 160; ++i) {
        bigDropped += big.feed(chunk).framesDropped;
        QVERIFY(big.carryOver().size() <= FrameReader::kDefaultCap);
    }
    // Counted once when the cap is passed, and not again for each chunk that follows.
    QCOMPARE(bigDropped, 1);
}

// Uses the result of feeding the stream in one piece as the yardstick for a thousand random splits
// of it, in frames as well as in dropped count.
void TestChatProtocol::randomSplitsGiveTheSameFrames()
{
    QByteArray stream;
    // Each message is followed by a time text behind its EOT, as the client sends it, so those
    // characters stand in front of the next verb.
    for (int i = 0; i < 50; ++i)
        stream += "MSG\x02user" + QByteArray::number(i) + "\x02line " + QByteArray::number(i) +
                  "\x04"
                  "2:05:33 PM";
    // 300 letters exceed the cap of 200, so this list is the one frame dropped. The short frame
    // after it shows that reading resumes.
    stream += "LST\x02" + QByteArray(300, 'n') + "\x04XXX\x04";
    FrameReader whole(200);
    int wholeDropped = 0;
    const QList<QByteArray> expected = feedAll(whole, {stream}, &wholeDropped);
    QCOMPARE(wholeDropped, 1);
    // A fixed seed gives the same splits in every run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (int round = 0; round < 1000; ++round) {
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < stream.size();) {
            // From 1 to 40 bytes. The 1 guarantees progress, as a size of 0 would keep the loop
            // from ending; mid shortens the last piece where the stream runs out.
            const qsizetype size = 1 + random.bounded(40);
            pieces.append(stream.mid(at, size));
            at += size;
        }
        // A new reader each round, with the same cap as the yardstick, as a different one could
        // drop other frames.
        FrameReader reader(200);
        int dropped = 0;
        QCOMPARE(feedAll(reader, pieces, &dropped), expected);
        QCOMPARE(dropped, wholeDropped);
    }
}

// A frame needs at least four characters, and apart from the colour reset the handled verbs need
// an STX behind them. Rows expecting none are frames the client ignores.
void TestChatProtocol::dispatch_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<std::optional<ChatFrame>>("expected");
    const QString s = stx();
    const std::optional<ChatFrame> none;
    QTest::newRow("message") << u"MSG"_s + s + u"Bob"_s + s + u"Hi there"_s
                             << std::optional(message(u"Bob"_s, u"Hi there"_s));
    QTest::newRow("fields after the message are ignored")
        << u"MSG"_s + s + u"Bob"_s + s + u"Hi"_s + s + u"extra"_s
        << std::optional(message(u"Bob"_s, u"Hi"_s));
    QTest::newRow("message without its text field")
        << u"MSG"_s + s + u"Bob"_s << std::optional(message(u"Bob"_s, QString()));
    QTest::newRow("list of one name")
        << u"LST"_s + s + u"Bob"_s << std::optional(users({u"Bob"_s}));
    // Four characters are just enough. A list text with nothing in it gives one empty name, unlike
    // the empty names between line breaks further down, which are left out.
    QTest::newRow("list with nothing clears and adds one empty entry")
        << u"LST"_s + s << std::optional(users({QString()}));
    QTest::newRow("names each followed by CR LF")
        << u"LST"_s + s + u"bob\r\nann\r\n"_s << std::optional(users({u"bob"_s, u"ann"_s}));
    QTest::newRow("empty names are left out")
        << u"LST"_s + s + u"\r\nbob\r\n\r\nann"_s << std::optional(users({u"bob"_s, u"ann"_s}));
    QTest::newRow("enter") << u"ENT"_s + s + u"Ann"_s << std::optional(presence(u"Ann"_s, true));
    QTest::newRow("leave") << u"LEA"_s + s + u"Ann"_s << std::optional(presence(u"Ann"_s, false));
    // Only exactly "ENT" means a join. "ENTER" begins with the same letters but is taken as a
    // leave.
    QTest::newRow("ENTER counts as a leave")
        << u"ENTER"_s + s + u"Ann"_s << std::optional(presence(u"Ann"_s, false));
    // The reset needs no STX and no fields; its length of four is what sets it apart from the next
    // row.
    QTest::newRow("typing colour reset")
        << u"XXXX"_s << std::optional(ChatFrame{Kind::ResetTyping, {}, {}, {}, false});
    QTest::newRow("three characters are too few") << u"XXX"_s << none;
    QTest::newRow("verb with STX but nothing more is too short") << u"EN"_s + s << none;
    QTest::newRow("handled verb without STX") << u"MSG Bob hi"_s << none;
    QTest::newRow("verbs are case-sensitive") << u"msg"_s + s + u"a"_s + s + u"b"_s << none;
    QTest::newRow("unknown verb") << u"CON"_s + s + u"Bob"_s << none;
    // The verb has to open the frame: with a time text in front, "MSG" is not looked for further
    // along.
    QTest::newRow("time text in front of a verb") << u"2:05:33 PMMSG"_s + s + u"a"_s << none;
    QTest::newRow("empty") << QString() << none;
}

// The whole optional is compared, so a frame that should be ignored fails the test if it gives
// even an empty ChatFrame.
void TestChatProtocol::dispatch()
{
    QFETCH(QString, frame);
    QFETCH(std::optional<ChatFrame>, expected);
    QCOMPARE(chat_protocol::dispatch(frame), expected);
}

// The connect frame carries only the nickname. A message frame has the time behind its EOT, and
// blanks in the text are kept as they are.
void TestChatProtocol::clientFramesByteForByte()
{
    QCOMPARE(chat_protocol::connectFrame(u"Zoë"_s), "CON\x02Zo\xeb\x04"_ba);
    QCOMPARE(chat_protocol::messageFrame(u"Bob"_s, u"  "_s, u"2:05:33 PM"_s), "MSG\x02"
                                                                              "Bob\x02  \x04"
                                                                              "2:05:33 PM"_ba);
    // Nothing is escaped: a control character in a field breaks the framing.
    QVERIFY(chat_protocol::breaksFraming(u"a"_s + stx() + u"b"_s));
    // The EOT inside the text goes out unchanged, so a receiver would take "a" as the end of the
    // message and "b" as a frame of its own. Callers that want to prevent this have breaksFraming
    // to ask beforehand.
    QCOMPARE(chat_protocol::messageFrame(u"Bob"_s,
                                         u"a\x04"
                                         "b"_s,
                                         u"1"_s),
             "MSG\x02"
             "Bob\x02"
             "a\x04"
             "b\x04"
             "1"_ba);
}

// The stages are plain functions and objects fed by hand, so a main without the GUI is enough
// here.
QTEST_GUILESS_MAIN(TestChatProtocol)
#include "tst_chat_protocol.moc"
