/*
 * Checks the Firewall page as a user meets it: where the four headers sit over the connection
 * view, what the view prints for a scripted TCP table, and which names the text boxes give to
 * assistive tools. Each test, and each data row of the header test, builds a fresh PageRig, so
 * nothing carries over from one to the next. The rig wires table, blocker, narrator and page
 * together and shows the page. Only the test of the view's text starts the blocker; the others
 * look at the page as it was built.
 */
#include "blocker_parts.h"
#include "core/windows/twips_layout.h"
#include "fake_tcp_table.h"
#include "firewall/windows/firewall_page.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ConnectionBlocker;
using brindle::FirewallPage;
using brindle::test::BlockerParts;
using brindle::test::FakeTcpTable;

namespace {

// The Firewall page over a scripted table of one IPv4 and one IPv6
// connection, shown at 96 dots per inch.
struct PageRig : BlockerParts {
    PageRig()
    {
        // The first port is the remote one, which the view prints; the second is the local one.
        table.rows = {FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 9), 443, 50001),
                      FakeTcpTable::connection(FakeTcpTable::ipv6("2001:db8::9"), 8080, 50002)};
        page.resize(brindle::TwipsLayout(96).px(brindle::page_measures::kContentWidth),
                    brindle::TwipsLayout(96).px(brindle::page_measures::kCompactPageHeight));
        // A child widget counts as visible only once its window is shown, and
        // connectionViewHeaders() checks that.
        page.show();
    }
    template <typename Widget> Widget *child(const QString &name)
    {
        return page.findChild<Widget *>(name);
    }
    // Where a child lies within the page.
    QRect placeOf(const QWidget *widget) const
    {
        // Page coordinates make widgets with different parents comparable. mapTo() needs the
        // widget to be a descendant of the page.
        return QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size());
    }

    // Members are built in this order and destroyed in reverse: the blocker takes the table, the
    // narrator takes the blocker and the page takes both, so reordering them would hand out
    // objects not yet built.
    FakeTcpTable table;
    ConnectionBlocker blocker{services(table)};
    brindle::FirewallNarrator narratorOfThePage{blocker, locale()};
    FirewallPage page{brindle::TwipsLayout(96), box,        blocker,
                      narratorOfThePage,        blacklists, nullptr};
};

QString accessibleName(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

} // namespace

class TestFirewallPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionViewHeaders_data();
    void connectionViewHeaders();
    void headersStandInTheOrderOfALine();
    void viewShowsIpv4AndIpv6Connections();
    void textBoxesAreNamedByTheirCaptions();
};

void TestFirewallPage::connectionViewHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("time") << u"ConnectionViewTimeHeader"_s << u"Time: "_s;
    QTest::newRow("address") << u"ConnectionViewAddressHeader"_s << u"IP Address:"_s;
    QTest::newRow("protocol") << u"ConnectionViewProtocolHeader"_s << u"Connection Protocol:"_s;
    QTest::newRow("port") << u"ConnectionViewPortHeader"_s << u"Remote Port:"_s;
}

void TestFirewallPage::connectionViewHeaders()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    PageRig rig;
    auto *header = rig.child<QLabel>(name);
    QVERIFY2(header, qPrintable(name));
    QCOMPARE(header->text(), text);
    QVERIFY(header->isVisible());
    const QRect view = rig.placeOf(rig.child<QPlainTextEdit>(u"Txtconnect"_s));
    const QRect place = rig.placeOf(header);
    // Right over the view, within its width, and shown whole on one line.
    QVERIFY2(place.bottom() < view.top(), "the header stands above the view");
    // The gap must be smaller than the header is high. A header 16 pixels high with its bottom at
    // 115 passes for a view whose top is at 116 to 130.
    QVERIFY(view.top() - place.bottom() < place.height());
    QVERIFY(place.left() >= view.left() && place.right() <= view.right());
    QVERIFY2(header->sizeHint().width() <= header->width(), "the header is not cut off");
    QVERIFY(!header->wordWrap());
}

void TestFirewallPage::headersStandInTheOrderOfALine()
{
    PageRig rig;
    // Starts below zero so that a first header at the very left edge, at 0, passes.
    int textEnd = -1;
    for (const char16_t *name : {u"ConnectionViewTimeHeader", u"ConnectionViewAddressHeader",
                                 u"ConnectionViewProtocolHeader", u"ConnectionViewPortHeader"}) {
        const auto *header = rig.child<QLabel>(QString::fromUtf16(name));
        const QRect place = rig.placeOf(header);
        QVERIFY2(place.left() > textEnd,
                 qPrintable(u"%1 starts at %2, the text before it ends at %3"_s.arg(
                     header->text(), QString::number(place.left()), QString::number(textEnd))));
        // Takes the width the text needs, since a label may be wider than its text. With left 10
        // and a hint of 40 the text fills 10 to 49, textEnd is 50, and the next header must start
        // at 51 or later.
        textEnd = place.left() + header->sizeHint().width();
    }
}

void TestFirewallPage::viewShowsIpv4AndIpv6Connections()
{
    PageRig rig;
    // The comparison follows with no wait for events, so the table must have been read by the time
    // this call returns.
    rig.blocker.startUp();
    const QString line = u"09:30:00 - %1  -------- TCP Protocol-----------------------------%2"_s;
    QCOMPARE(rig.child<QPlainTextEdit>(u"Txtconnect"_s)->toPlainText(),
             u"\n"_s + line.arg(u"203.0.113.9"_s).arg(443) + u"\n"_s +
                 line.arg(u"2001:db8::9"_s).arg(8080));
}

void TestFirewallPage::textBoxesAreNamedByTheirCaptions()
{
    PageRig rig;
    QCOMPARE(accessibleName(rig.child<QPlainTextEdit>(u"Txtconnect"_s)),
             u"Current IP Addresses Connected To Your PC:"_s);
    QCOMPARE(accessibleName(rig.child<QWidget>(u"txtAction"_s)),
             u"IP Addresses That Have Been Disconnected From Your PC:"_s);
}

QTEST_MAIN(TestFirewallPage)
#include "tst_firewall_page.moc"
