/*
 * Checks the text a status box holds, a header followed by lines joined with CR LF, and the
 * signals that let a view follow it. A change is told as a new line, as text continuing the last
 * line, or as the whole text afresh. Past a limit the oldest lines are dropped in batches, and a
 * note under the header counts them. Text, counts and signals are held against each other, so a
 * change to one has to keep the rest in step.
 */
#include "core/status_box.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::StatusBox;

class TestStatusBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithHeader();
    void texts_data();
    void texts();
    void signalsTellTheViewWhatChanged();
    void theOldestLinesGoPastTheScrollback_data();
    void theOldestLinesGoPastTheScrollback();
};

void TestStatusBox::startsWithHeader()
{
    StatusBox box;
    QCOMPARE(box.text(), u"++----STATUS BOX----++"_s);
    QCOMPARE(StatusBox::header(), u"++----STATUS BOX----++"_s);
}

// Each step: "reset", "firewall", "append:<line>", "scroll:<line>" or "text:<text>".
void TestStatusBox::texts_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::newRow("append after header")
        << QStringList{u"append:Scanning in progress...Please Wait.."_s}
        << u"++----STATUS BOX----++\r\nScanning in progress...Please Wait.."_s;
    QTest::newRow("append and scroll")
        << QStringList{u"scroll:a"_s, u"append:b"_s} << u"++----STATUS BOX----++\r\na\r\nb"_s;
    QTest::newRow("reset drops every line")
        << QStringList{u"append:a"_s, u"append:b"_s, u"reset"_s} << u"++----STATUS BOX----++"_s;
    QTest::newRow("append after reset") << QStringList{u"append:a"_s, u"reset"_s, u"append:b"_s}
                                        << u"++----STATUS BOX----++\r\nb"_s;
    // The firewall header itself begins with CR LF, so this box has an empty first line.
    QTest::newRow("firewall clear") << QStringList{u"append:Firewall is turned ON"_s, u"firewall"_s}
                                    << u"\r\n+--STATUS BOX --+"_s;
    QTest::newRow("append after firewall clear")
        << QStringList{u"firewall"_s, u"append:Firewall is turned OFF"_s}
        << u"\r\n+--STATUS BOX --+\r\nFirewall is turned OFF"_s;
    // The CR LF goes in front of each appended line, so an empty line still leaves its break at
    // the end.
    QTest::newRow("empty line") << QStringList{u"append:"_s} << u"++----STATUS BOX----++\r\n"_s;
    // appendText() adds no break of its own. The text brings one and append() puts another before
    // "next", hence the empty line between them.
    QTest::newRow("text continues the last line")
        << QStringList{u"append:Firewall is turned ON"_s, u"text:1.2.3.4 gone\r\n"_s,
                       u"append:next"_s}
        << u"++----STATUS BOX----++\r\nFirewall is turned ON1.2.3.4 gone\r\n\r\nnext"_s;
}

void TestStatusBox::texts()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    StatusBox box;
    for (const QString &step : steps) {
        // The prefixes are cut by length: "append:" and "scroll:" have 7 characters, "text:" has
        // 5. A step that matches nothing is passed over silently.
        if (step == u"reset"_s)
            box.reset();
        else if (step == u"firewall"_s)
            box.clearToFirewallHeader();
        else if (step.startsWith(u"append:"_s))
            box.append(step.mid(7));
        else if (step.startsWith(u"scroll:"_s))
            box.appendAndScroll(step.mid(7));
        else if (step.startsWith(u"text:"_s))
            box.appendText(step.mid(5));
    }
    QCOMPARE(box.text(), text);
}

void TestStatusBox::signalsTellTheViewWhatChanged()
{
    StatusBox box;
    QSignalSpy resets(&box, &StatusBox::textReset);
    QSignalSpy appends(&box, &StatusBox::lineAppended);

    box.append(u"quiet"_s);
    box.appendAndScroll(u"shown"_s);
    QCOMPARE(appends.count(), 2);
    // The flag tells the view whether to scroll: false from append(), true from appendAndScroll().
    QCOMPARE(appends.at(0), (QVariantList{u"quiet"_s, false}));
    QCOMPARE(appends.at(1), (QVariantList{u"shown"_s, true}));

    box.clearToFirewallHeader();
    box.reset();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(resets.at(0).at(0).toString(), u"\r\n+--STATUS BOX --+"_s);
    QCOMPARE(resets.at(1).at(0).toString(), StatusBox::header());

    // Text that continues a line goes to a view that can take it, else the
    // whole text is shown afresh.
    resets.clear();
    box.appendText(u"x\r\n"_s);
    // Nothing listens to textAppended yet, so the box falls back to textReset with the whole text.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(resets.at(0).at(0).toString(), StatusBox::header() + u"x\r\n"_s);
    // Making the spy connects it to textAppended, and that alone changes which signal the next
    // call sends.
    QSignalSpy continued(&box, &StatusBox::textAppended);
    box.appendText(u"y"_s);
    QCOMPARE(continued.count(), 1);
    QCOMPARE(continued.at(0).at(0).toString(), u"y"_s);
    QCOMPARE(resets.count(), 1);
}

void TestStatusBox::theOldestLinesGoPastTheScrollback_data()
{
    QTest::addColumn<bool>("firewall");
    QTest::addColumn<bool>("byText"); // lines that come as text continuing the last one
    QTest::newRow("scan box") << false << false;
    QTest::newRow("firewall box after a clear") << true << false;
    QTest::newRow("lines given as text") << true << true;
}

// A box keeps its header and its last lines; the line after the header says
// how many went, and the text (what a saved status log holds) is what the box
// shows.
void TestStatusBox::theOldestLinesGoPastTheScrollback()
{
    QFETCH(bool, firewall);
    QFETCH(bool, byText);
    StatusBox box;
    if (firewall)
        box.clearToFirewallHeader();
    // One entry for the scan header, two for the firewall header with its empty first line.
    // Positions below count from header.size() so that both fit.
    const QStringList header = box.text().split(u"\r\n"_s);
    QSignalSpy trims(&box, &StatusBox::linesTrimmed);
    auto add = [&](int number) {
        const QString line = u"line %1"_s.arg(number);
        if (byText)
            box.appendText(u"\r\n"_s + line);
        else
            box.append(line);
    };
    // With a scrollback of 5000 and a batch of 100 this is 5099, the most lines a box holds before
    // it trims.
    const qsizetype full = StatusBox::kScrollback + StatusBox::kTrimBatch - 1;
    for (int number = 1; number <= full; ++number)
        add(number);
    QCOMPARE(box.lineCount(), full);
    QCOMPARE(box.trimmedCount(), 0);

    add(int(full) + 1);
    QCOMPARE(box.lineCount(), StatusBox::kScrollback);
    QCOMPARE(box.trimmedCount(), StatusBox::kTrimBatch);
    QStringList lines = box.text().split(u"\r\n"_s);
    QCOMPARE(lines.mid(0, header.size()), header);
    QCOMPARE(lines.at(header.size()),
             u"(100 earlier lines were removed: this status box keeps its last 5000 lines.)"_s);
    QCOMPARE(lines.at(header.size() + 1), u"line 101"_s);
    QCOMPARE(lines.last(), u"line 5100"_s);
    QCOMPARE(lines.size(), header.size() + 1 + StatusBox::kScrollback);
    if (!byText) {
        QCOMPARE(trims.count(), 1);
        QCOMPARE(trims.at(0).at(0).toInt(), int(StatusBox::kTrimBatch));
        QCOMPARE(trims.at(0).at(2).toBool(), false);
    }

    // The next batch: the note counts all that went.
    for (int number = int(full) + 2; number <= int(full) + 1 + int(StatusBox::kTrimBatch); ++number)
        add(number);
    lines = box.text().split(u"\r\n"_s);
    QCOMPARE(lines.at(header.size()), StatusBox::trimmedLine(200));
    QCOMPARE(lines.at(header.size() + 1), u"line 201"_s);

    // A reset starts a box afresh, with nothing gone.
    box.reset();
    // reset() gives the scan header even to a box that had the firewall one.
    QCOMPARE(box.text(), StatusBox::header());
    QCOMPARE(box.trimmedCount(), 0);
}

QTEST_GUILESS_MAIN(TestStatusBox)
#include "tst_status_box.moc"
