/*
 * Checks the parts of the chat that need no connection: how a line is built from coloured runs,
 * how the user list sorts, removes and limits names, what each palette offers and changes, and how
 * times are written. Most of it compares return values directly; tests with a _data slot take one
 * row at a time through QFETCH. The colour tests also watch the change signals of ChatColors,
 * since a palette has to alter one colour and leave the other two alone.
 */
#include "livehelp/chat_colors.h"
#include "livehelp/chat_lines.h"
#include "livehelp/chat_palettes.h"
#include "livehelp/chat_time_text.h"
#include "livehelp/user_list.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ChatColor;
using brindle::ChatColors;
using brindle::ChatLine;
using brindle::ChatRun;
using brindle::UserList;
namespace chat_lines = brindle::chat_lines;
namespace ChatPalettes = brindle::ChatPalettes;
namespace ChatTimeText = brindle::ChatTimeText;
namespace chatcolors = brindle::chatcolors;
using ChatPalettes::Palette;

// Needed so that these types can be columns of a test table, which stores its values as meta
// types.
Q_DECLARE_METATYPE(ChatLine)
Q_DECLARE_METATYPE(Palette)

class TestChatLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void userListSortsAndKeepsDuplicates();
    void removeListEntry_data();
    void removeListEntry();
    void userListIsBounded();
    void palettes_data();
    void palettes();
    void colourTargets_data();
    void colourTargets();
    void colourHolderStartValues();
    void timeTexts();
};

// Each row pairs a line made by the library with the same line spelled out as runs of text, flag
// and colour. Sender names carry the flag and a trailing separator, ": " before a message and a
// blank before a presence text.
void TestChatLines::lines_data()
{
    QTest::addColumn<ChatLine>("line");
    QTest::addColumn<ChatLine>("expected");
    // Blue marks the user's own name and red anyone else's. The last argument of the functions
    // below is the own nickname that decides between them.
    const ChatColor blue = chatcolors::darkBlue;
    const ChatColor red = chatcolors::darkRed;
    QTest::newRow("status line in the given colour")
        << chat_lines::systemLine(u"> Connected!"_s, ChatColor::fromRgb(1, 2, 3))
        << ChatLine{{ChatRun{u"> Connected!"_s, false, ChatColor::fromRgb(1, 2, 3)}}};
    QTest::newRow("someone else's message")
        << chat_lines::chatMessageLine(u"Ann"_s, u"hello"_s, u"Bob"_s)
        << ChatLine{
               {ChatRun{u"Ann: "_s, true, red}, ChatRun{u"hello"_s, false, chatcolors::black}}};
    // "BOB" counts as the user's own name although the nickname is "bob", but it is shown the way
    // it was received.
    QTest::newRow("own message, name differing in case")
        << chat_lines::chatMessageLine(u"BOB"_s, u"hi"_s, u"bob"_s)
        << ChatLine{{ChatRun{u"BOB: "_s, true, blue}, ChatRun{u"hi"_s, false, chatcolors::black}}};
    // An empty text still gives its second run, so a message line has two runs in either case.
    QTest::newRow("empty message")
        << chat_lines::chatMessageLine(u"Ann"_s, QString(), u"Bob"_s)
        << ChatLine{{ChatRun{u"Ann: "_s, true, red}, ChatRun{QString(), false, chatcolors::black}}};
    QTest::newRow("join") << chat_lines::presenceLine(u"Ann"_s, true, u"Bob"_s)
                          << ChatLine{{ChatRun{u"Ann "_s, true, red},
                                       ChatRun{u"has joined the room."_s, false,
                                               ChatColor::fromRgb(0, 128, 0)}}};
    QTest::newRow("own leave") << chat_lines::presenceLine(u"Bob"_s, false, u"Bob"_s)
                               << ChatLine{{ChatRun{u"Bob "_s, true, blue},
                                            ChatRun{u"has left the room."_s, false,
                                                    ChatColor::fromRgb(128, 128, 128)}}};
}

void TestChatLines::lines()
{
    QFETCH(ChatLine, line);
    QFETCH(ChatLine, expected);
    QCOMPARE(line, expected);
}

// Order ignores case, and names differing only in case are separate entries. Removing "BOB"
// therefore takes "Bob" and leaves "bob", because the match ignores case too and stops at the
// first hit.
void TestChatLines::userListSortsAndKeepsDuplicates()
{
    UserList list;
    list.replace({u"zed"_s, u"Bob"_s, u"ann"_s});
    QCOMPARE(list.entries(), (QStringList{u"ann"_s, u"Bob"_s, u"zed"_s}));
    QVERIFY(list.add(u"bob"_s));
    QVERIFY(list.add(u"Carl"_s));
    QCOMPARE(list.entries(), (QStringList{u"ann"_s, u"Bob"_s, u"bob"_s, u"Carl"_s, u"zed"_s}));
    // A leave for BOB takes one of them, the first.
    QVERIFY(list.remove(u"BOB"_s));
    QCOMPARE(list.entries(), (QStringList{u"ann"_s, u"bob"_s, u"Carl"_s, u"zed"_s}));
    // A name that is not listed changes nothing, and the false result tells the caller so.
    QVERIFY(!list.remove(u"nobody"_s));
    QCOMPARE(list.entries().size(), 4);
}

// These lists are unsorted on purpose: the function searches a plain list from the front and does
// not rely on the order UserList keeps.
void TestChatLines::removeListEntry_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");
    // The entry at index 0 goes although the one at index 2 matches exactly; position counts, not
    // the closer spelling.
    QTest::newRow("first of two equal")
        << QStringList{u"Bob"_s, u"x"_s, u"bob"_s} << u"bob"_s << QStringList{u"x"_s, u"bob"_s};
    QTest::newRow("case ignored") << QStringList{u"Bob"_s} << u"bOB"_s << QStringList{};
    QTest::newRow("no partial match")
        << QStringList{u"Bobby"_s} << u"Bob"_s << QStringList{u"Bobby"_s};
    QTest::newRow("empty list") << QStringList{} << u"Bob"_s << QStringList{};
    // An empty name is compared like any other: it removes the empty entry and does not match "a".
    QTest::newRow("empty name") << QStringList{u"a"_s, QString()} << QString()
                                << QStringList{u"a"_s};
}

// The list is changed in place, so it is the fetched copy that is compared afterwards.
void TestChatLines::removeListEntry()
{
    QFETCH(QStringList, list);
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    chat_lines::removeListEntry(list, name);
    QCOMPARE(list, after);
}

// The limit holds for a whole list as well as for single additions: replace cuts the list down,
// add refuses.
void TestChatLines::userListIsBounded()
{
    QStringList many;
    for (int i = 0; i < 100000; ++i)
        many.append(u"user"_s + QString::number(i));
    UserList list;
    list.replace(many);
    QCOMPARE(list.entries().size(), UserList::kMaxEntries);
    QVERIFY(!list.add(u"one more"_s));
    // "user0" comes first both in the order given and in sorted order, so it is among the names
    // kept whichever end of the work the cut is made at. Removing it frees exactly the one place
    // the next add needs.
    QVERIFY(list.remove(u"USER0"_s));
    QVERIFY(list.add(u"one more"_s));
}

// The background palette has two swatches fewer than the others, and Dark Blue is one of those it
// lacks.
void TestChatLines::palettes_data()
{
    QTest::addColumn<Palette>("palette");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("offersDarkBlue");
    QTest::newRow("background") << Palette::Background << 16 << false;
    QTest::newRow("server messages") << Palette::ServerMessages << 18 << true;
    QTest::newRow("typing") << Palette::Typing << 18 << true;
}

// Pins the ends of each palette, red first and white last, and a few swatches in between whose
// values cannot be told from their names.
void TestChatLines::palettes()
{
    QFETCH(Palette, palette);
    QFETCH(int, count);
    QFETCH(bool, offersDarkBlue);
    const QList<ChatPalettes::Swatch> swatches = ChatPalettes::swatches(palette);
    QCOMPARE(swatches.size(), count);
    QCOMPARE(swatches.first().name, u"Red"_s);
    QCOMPARE(swatches.first().color, ChatColor::fromRgb(255, 0, 0));
    QCOMPARE(swatches.last().color, ChatColor::fromRgb(255, 255, 255));
    // Collected over the whole loop and compared after it, so the test does not depend on where in
    // the palette the swatch stands.
    bool darkBlue = false;
    for (const ChatPalettes::Swatch &swatch : swatches) {
        darkBlue = darkBlue || swatch.name == u"Dark Blue";
        if (swatch.name == u"Brown")
            QCOMPARE(swatch.color, ChatColor::fromRgb(128, 64, 0));
        // This grey is lighter than the 128, 128, 128 used for the text of a leave.
        if (swatch.name == u"Grey")
            QCOMPARE(swatch.color, ChatColor::fromRgb(192, 192, 192));
        // Only the typing palette's light blue goes without a caption.
        const bool uncaptioned = palette == Palette::Typing && swatch.name == u"Light Blue";
        QCOMPARE(swatch.caption, uncaptioned ? QString() : swatch.name);
    }
    QCOMPARE(darkBlue, offersDarkBlue);
}

// Each row has exactly one true, for the colour its palette is meant to change.
void TestChatLines::colourTargets_data()
{
    QTest::addColumn<Palette>("palette");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("server");
    QTest::newRow("background") << Palette::Background << false << true << false;
    QTest::newRow("server messages") << Palette::ServerMessages << false << false << true;
    QTest::newRow("typing") << Palette::Typing << true << false << false;
}

void TestChatLines::colourTargets()
{
    QFETCH(Palette, palette);
    QFETCH(bool, typing);
    QFETCH(bool, background);
    QFETCH(bool, server);
    ChatColors colors;
    // A second holder that is never changed supplies the start values, so the test need not repeat
    // them.
    const ChatColors untouched;
    QSignalSpy typingSpy(&colors, &ChatColors::typingColorChanged);
    QSignalSpy backgroundSpy(&colors, &ChatColors::backgroundColorChanged);
    QSignalSpy serverSpy(&colors, &ChatColors::serverMessageColorChanged);
    // None of the three colours starts as a fixed white: one is dark blue and two are system
    // colours. Applying it is a real change for each palette, which is why one signal is expected.
    const ChatColor white = ChatColor::fromRgb(255, 255, 255);
    ChatPalettes::apply(palette, white, colors);
    QCOMPARE(colors.typingColor(), typing ? white : untouched.typingColor());
    QCOMPARE(colors.backgroundColor(), background ? white : untouched.backgroundColor());
    QCOMPARE(colors.serverMessageColor(), server ? white : untouched.serverMessageColor());
    QCOMPARE(typingSpy.size(), typing ? 1 : 0);
    QCOMPARE(backgroundSpy.size(), background ? 1 : 0);
    QCOMPARE(serverSpy.size(), server ? 1 : 0);
    // Reading back through the same palette shows that current and apply agree on which colour
    // belongs to it.
    QCOMPARE(ChatPalettes::current(palette, colors), white);
}

// Typing and background start as references to system colours, kept as an index, while the server
// messages start with a fixed colour.
void TestChatLines::colourHolderStartValues()
{
    const ChatColors colors;
    QCOMPARE(colors.serverMessageColor(), ChatColor::fromRgb(0, 0, 128));
    QVERIFY(colors.typingColor().isSystem());
    QCOMPARE(colors.typingColor().systemIndex(), ChatColor::kWindowTextIndex);
    QVERIFY(colors.backgroundColor().isSystem());
    QCOMPARE(colors.backgroundColor().systemIndex(), ChatColor::kWindowIndex);
    // Blue sits in the third byte of the packed value: 128 * 65536 = 8388608, or 0x800000. With
    // red and green at zero, nothing else is added.
    QCOMPARE(ChatColor::fromRgb(0, 0, 128).value(), 128u * 65536u);
}

// The locales are passed in, so the expected texts do not change with the settings of the machine
// running the test.
void TestChatLines::timeTexts()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(ChatTimeText::timeOfDay(QTime(14, 5, 33), us), u"2:05:33 PM"_s);
    // Date and time are joined by CR LF, with a two-digit year and no leading zeros in month or
    // hour.
    QCOMPARE(ChatTimeText::clock(QDateTime(QDate(2008, 2, 13), QTime(9, 0, 7)), us),
             u"2/13/08\r\n9:00:07 AM"_s);
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(ChatTimeText::timeOfDay(QTime(14, 5, 33), german), u"14:05:33"_s);
    // The time left is 1000 minus the milliseconds already gone, here 1000 - 250 = 750. On the
    // full second it is 1000 and not 0, so a timer set with it would wait for the next second
    // instead of firing at once.
    QCOMPARE(ChatTimeText::msecsToNextSecond(QTime(10, 0, 0, 250)), 750);
    QCOMPARE(ChatTimeText::msecsToNextSecond(QTime(10, 0, 0, 999)), 1);
    QCOMPARE(ChatTimeText::msecsToNextSecond(QTime(10, 0, 0, 0)), 1000);
}

// Nothing here opens a window; even the system colours are compared by index only.
QTEST_GUILESS_MAIN(TestChatLines)
#include "tst_chat_lines.moc"
