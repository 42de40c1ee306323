/*
 * Drives ConnectionBlocker over a scripted TCP table and checks what can be seen afterwards: the
 * view text, the captions, the lines in the message box, the sounds, and the deletions asked of
 * the table. A typical test writes the list files, sets the table's rows, loads a list or turns
 * the blocker on, and then polls by hand, so the order of those calls is part of what is checked.
 * With the Firewall fixture the results are there when the call returns; the background test has
 * to wait for signals instead. Turning on and listing add to the view, while a poll starts it
 * afresh, and several expected texts rest on that difference.
 */
#include "blocker_parts.h"
#include "fake_tcp_table.h"
#include "firewall/firewall_texts.h"
#include "support/event_deadline.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::BlacklistCategory;
using brindle::ConnectionBlocker;
using brindle::TcpRow;
using brindle::TcpTable;
using brindle::test::BlockerParts;
using brindle::test::FakeTcpTable;

namespace {

// Both addresses come from ranges reserved for documentation. Lists in these tests name kBad or a
// range around it; none of them holds kGood, so its connections have to survive every drop.
const brindle::IpAddress kBad = FakeTcpTable::address(203, 0, 113, 9);
const brindle::IpAddress kGood = FakeTcpTable::address(198, 51, 100, 20);

// A blocker with a scripted table.
struct Firewall : BlockerParts {
    // The constructor's body runs after the members below are built, so the blocker is complete
    // when the narrator is attached to it.
    Firewall() { narrate(blocker); }

    FakeTcpTable table;
    // Has to stay below table: members are built in the order of declaration and destroyed in
    // reverse, so the table exists before the blocker gets it and outlives it.
    ConnectionBlocker blocker{services(table)};
};

brindle::IpAddress addressOf(const QString &text)
{
    const std::string written = text.toStdString();
    const auto address = text.contains(u':') ? brindle::IpAddress::parseIpv6(written)
                                             : brindle::IpAddress::parseIpv4(written);
    Q_ASSERT(address);
    return *address;
}

// The view's text for one connection. The line break stands in front, so the texts of several
// connections can be joined with + or repeated() and still equal the whole view. The fixed
// 09:30:00 is the time the fixture gives the blocker.
QString line(const QString &address, int port)
{
    return u"\r\n09:30:00 - "_s + address +
           u"  -------- TCP Protocol-----------------------------"_s + QString::number(port);
}

} // namespace

// The object itself keeps no state: a slot builds the fixture it needs, so the tests can run alone
// or in another order. Qt Test calls a slot ending in _data before the test of the same name,
// which then runs once for each row.
class TestConnectionBlocker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpListsTheTableWithTheBlockerOff();
    void viewShowsConnectionsWithRemoteEnds_data();
    void viewShowsConnectionsWithRemoteEnds();
    void turningOnLogsLoadsReadsAndPlays();
    void firstDisconnectionContinuesTheTurnedOnLine();
    void dropOrderAndDuplicates();
    void rangesAndIpv6EntriesEndWhatTheyHold();
    void entriesNotUnderstoodAreToldOncePerLoad_data();
    void entriesNotUnderstoodAreToldOncePerLoad();
    void pollRebuildsTheViewAndCount();
    void turningOffEmptiesOnlyTheMicrosoftList();
    void loadingAListStartsThePoll();
    void unreadableSpywareListIsTold();
    void refusedDeletionIsToldOnceAndNotAsDone_data();
    void refusedDeletionIsToldOnceAndNotAsDone();
    void missingRightIsToldOnceAtTurnOn();
    void connectionGoneMeanwhileIsNotLogged();
    void tableFailureIsShownOnceWhileItRepeats_data();
    void tableFailureIsShownOnceWhileItRepeats();
    void backgroundReadsOneAtATime();
    void disconnectionLineUsesTheLocaleSeparators_data();
    void disconnectionLineUsesTheLocaleSeparators();
};

// Starting up lists the connections but starts no poll and ends nothing. The count caption is
// still empty here, which differs from the "0" that a poll shows when it finds no connection.
void TestConnectionBlocker::startUpListsTheTableWithTheBlockerOff()
{
    Firewall fw;
    fw.table.rows = {FakeTcpTable::connection(kGood, 443)};
    QSignalSpy poll(&fw.blocker, &ConnectionBlocker::pollEnabledChanged);
    fw.blocker.startUp();
    QVERIFY(!fw.blocker.pollEnabled());
    QCOMPARE(fw.blocker.connectionViewText(), line(u"198.51.100.20"_s, 443));
    QCOMPARE(fw.narrator->mainStatusText(), u"Firewall status: OFF"_s);
    QVERIFY(fw.narrator->activationLinkVisible());
    QCOMPARE(fw.narrator->pageStatusText(), u"Firewall is turned ON"_s);
    QCOMPARE(fw.narrator->connectionCountText(), QString());
    QVERIFY(fw.table.deletions.isEmpty());
}

// The column "listed" tells whether the row may appear in the view, the count and the remote list.
// What decides is whether there is a remote end, not whether data can still flow: time wait and
// syn sent are listed too.
void TestConnectionBlocker::viewShowsConnectionsWithRemoteEnds_data()
{
    QTest::addColumn<quint32>("state");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("listed");
    QTest::newRow("listening socket") << quint32(TcpRow::Listen) << u"0.0.0.0"_s << false;
    QTest::newRow("IPv6 listening socket") << quint32(TcpRow::Listen) << u"::"_s << false;
    QTest::newRow("established") << quint32(TcpRow::Established) << u"203.0.113.9"_s << true;
    QTest::newRow("closing") << quint32(TcpRow::Closing) << u"203.0.113.9"_s << true;
    QTest::newRow("close wait") << quint32(TcpRow::CloseWait) << u"203.0.113.9"_s << true;
    QTest::newRow("time wait") << quint32(TcpRow::TimeWait) << u"203.0.113.9"_s << true;
    QTest::newRow("syn sent") << quint32(TcpRow::SynSent) << u"203.0.113.9"_s << true;
    QTest::newRow("IPv6 established") << quint32(TcpRow::Established) << u"2001:db8::9"_s << true;
    QTest::newRow("IPv6 time wait") << quint32(TcpRow::TimeWait) << u"2001:db8::9"_s << true;
}

void TestConnectionBlocker::viewShowsConnectionsWithRemoteEnds()
{
    QFETCH(quint32, state);
    QFETCH(QString, remote);
    QFETCH(bool, listed);
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n0.0.0.0\r\n::\r\n2001:db8::9\r\n");
    fw.table.rows = {FakeTcpTable::connection(addressOf(remote), 80, 50000, state)};
    fw.blocker.loadBlacklist(BlacklistCategory::Spyware);
    fw.blocker.poll();
    QCOMPARE(fw.blocker.remoteList(), listed ? QStringList{remote} : QStringList());
    QCOMPARE(fw.blocker.connectionViewText(), listed ? line(remote, 80) : QString());
    QCOMPARE(fw.narrator->connectionCountText(), listed ? u"1"_s : u"0"_s);
    QCOMPARE(fw.table.deletions.size(), listed ? 1 : 0);
    // The row handed over for deletion carries DeleteTcb in place of the state it was read with.
    if (listed)
        QCOMPARE(fw.table.deletions.at(0).state, quint32(TcpRow::DeleteTcb));
}

// One call of turnBlockerOn() has to do all of this: set the captions, write the box line, load
// the Spyware list, list the connections, play the sound and start the poll. The connection is to
// an address outside the list, so nothing is disconnected.
void TestConnectionBlocker::turningOnLogsLoadsReadsAndPlays()
{
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, "1.1.1.1\r\n2.2.2.2\r\n");
    fw.table.rows = {FakeTcpTable::connection(kGood, 443)};
    fw.blocker.startUp();
    QSignalSpy poll(&fw.blocker, &ConnectionBlocker::pollEnabledChanged);

    fw.blocker.turnBlockerOn();
    QVERIFY(fw.blocker.pollEnabled());
    QCOMPARE(fw.narrator->mainStatusText(), u"Firewall status: ON"_s);
    QVERIFY(!fw.narrator->activationLinkVisible());
    QCOMPARE(fw.narrator->pageStatusText(), u"Firewall is Turned ON"_s);
    QCOMPARE(fw.boxLines(), u"\r\nFirewall is turned ON"_s);
    QCOMPARE(fw.blacklists.countCaption(BlacklistCategory::Spyware), u"2 (Spyware) "_s);
    QCOMPARE(fw.speaker.played, QStringList{u"FirewallAct.WAV"_s});
    // The turn-on read does not empty the view first: the connection shows twice.
    QCOMPARE(fw.blocker.connectionViewText(), line(u"198.51.100.20"_s, 443).repeated(2));
    // Only the last signal counts here, because loading a list switches the poll as well, as
    // loadingAListStartsThePoll() shows.
    QCOMPARE(poll.last().at(0).toBool(), true);

    // Clicking "Firewall" again runs it all again.
    fw.blocker.turnBlockerOn();
    QCOMPARE(fw.boxLines(), u"\r\nFirewall is turned ON\r\nFirewall is turned ON"_s);
    // One listing from startUp() and one from each of the two turnBlockerOn() calls make three
    // copies; no poll has run in between to start the view afresh.
    QCOMPARE(fw.blocker.connectionViewText(), line(u"198.51.100.20"_s, 443).repeated(3));
}

void TestConnectionBlocker::firstDisconnectionContinuesTheTurnedOnLine()
{
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, " 203.0.113.9 \r\n");
    fw.table.rows = {FakeTcpTable::connection(kBad, 8080, 50001),
                     FakeTcpTable::connection(kGood, 443)};
    fw.blocker.turnBlockerOn();
    fw.blocker.poll();
    // Shows how the disconnection leaves the box: its line ends with a break of its own and
    // append() sets another before the new text, hence two breaks in front of "next".
    fw.box.append(u"next"_s);
    QCOMPARE(fw.boxLines(), u"\r\nFirewall is turned ON 203.0.113.9  has been Disconnected at "
                            "12/08/2008 09:30:00\r\n\r\nnext"_s);
    QCOMPARE(fw.table.rows.size(), 1); // the good one stays
}

// A drop goes through the lists one after the other, and a repeated entry is not merged with its
// twin. Two connections to kBad therefore give 2 x 2 lines for Spyware, 2 for Microsoft and 2 for
// Banks/Corporations: eight lines, but only two deletions.
void TestConnectionBlocker::dropOrderAndDuplicates()
{
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n203.0.113.9\r\n");
    fw.writeList(u"Blacklistmicrosoft.txt"_s, "203.0.113.9\r\n");
    fw.writeList(u"CorporationBankBlacklist.txt"_s, "  203.0.113.9\r\n198.51.100.99\r\n");
    // Two connections to the same blacklisted address, one good one between them.
    fw.table.rows = {FakeTcpTable::connection(kBad, 80, 50001),
                     FakeTcpTable::connection(kGood, 80, 50002),
                     FakeTcpTable::connection(kBad, 443, 50003)};
    for (const BlacklistCategory category : brindle::kAllBlacklists)
        fw.blocker.loadBlacklist(category);
    fw.blocker.poll();

    const QString at = u" has been Disconnected at 12/08/2008 09:30:00\r\n"_s;
    const QString spyware = u"203.0.113.9"_s + at;
    // Spyware (each entry, each connection), then Microsoft, then Banks/Corporations.
    QCOMPARE(fw.boxLines(), spyware.repeated(4) + u"203.0.113.9"_s + at + u"203.0.113.9"_s + at +
                                QString(u"  203.0.113.9"_s + at).repeated(2));
    // Each connection is asked to end once; the later matches find it ended.
    QCOMPARE(fw.table.deletions.size(), 2);
    QCOMPARE(fw.table.rows.size(), 1);
    // The count is that of the read at the start of the poll, 3, and not that of the one
    // connection left after the drop.
    QCOMPARE(fw.narrator->connectionCountText(), u"3"_s);
}

void TestConnectionBlocker::rangesAndIpv6EntriesEndWhatTheyHold()
{
    Firewall fw;
    // The IPv6 range is written with a leading blank, capitals and spelled-out zero groups. It is
    // matched by value but logged as written. It holds 2001:db8::9, whose first 32 bits are the
    // same, and not 2001:db9::1, which differs in the second group.
    fw.writeList(u"Blacklistspyware.txt"_s, "203.0.113.0/24\r\n 2001:DB8:0:0::/32\r\n"
                                            "203.0.113.9\r\nevil.example\r\n");
    const brindle::IpAddress ipv6Bad = FakeTcpTable::ipv6("2001:db8::9");
    const brindle::IpAddress ipv6Good = FakeTcpTable::ipv6("2001:db9::1");
    fw.table.rows = {FakeTcpTable::connection(kBad, 80, 50001),
                     FakeTcpTable::overIpv6Socket(FakeTcpTable::connection(kBad, 443, 50002)),
                     FakeTcpTable::connection(ipv6Bad, 22, 50003),
                     FakeTcpTable::connection(kGood, 443, 50004),
                     FakeTcpTable::connection(ipv6Good, 443, 50005)};
    fw.blocker.loadBlacklist(BlacklistCategory::Spyware);
    fw.blocker.poll();

    const QString at = u" has been Disconnected at 12/08/2008 09:30:00\r\n"_s;
    // The line that tells of evil.example stands on its own; then each entry that holds
    // the address, in list order, named as the list holds it. The IPv4 connection made
    // over an IPv6 socket matches the IPv4 entries.
    QCOMPARE(fw.boxLines(), u"\r\n1 entry of Blacklistspyware.txt is neither an IP address nor a "
                            "range; it matches no connection.\r\n"_s +
                                u"203.0.113.0/24"_s + at + u"203.0.113.9"_s + at +
                                u"203.0.113.0/24"_s + at + u"203.0.113.9"_s + at +
                                u" 2001:DB8:0:0::/32"_s + at);
    QCOMPARE(fw.table.deletions.size(), 3);
    QCOMPARE(fw.table.rows, (QList<TcpRow>{FakeTcpTable::connection(kGood, 443, 50004),
                                           FakeTcpTable::connection(ipv6Good, 443, 50005)}));
    // The remote list also comes from the read before the drop, so the three ended connections are
    // still in it, in table order. The IPv4 connection over an IPv6 socket appears as a plain IPv4
    // address.
    QCOMPARE(fw.blocker.remoteList(),
             (QStringList{u"203.0.113.9"_s, u"203.0.113.9"_s, u"2001:db8::9"_s, u"198.51.100.20"_s,
                          u"2001:db9::1"_s}));
    QCOMPARE(fw.narrator->connectionCountText(), u"5"_s);
    // Counts count entries, understood or not.
    QCOMPARE(fw.blacklists.countCaption(BlacklistCategory::Spyware), u"4 (Spyware) "_s);
}

// Each row gives the bytes of a list file and the exact text the box has to hold after one load.
// The wording changes between one entry and several, so both forms have a row.
void TestConnectionBlocker::entriesNotUnderstoodAreToldOncePerLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("told");
    QTest::newRow("none: blank lines are no attempt at an address")
        << "1.2.3.4\r\n\r\n   \r\n2001:db8::/32\r\n"_ba << QString();
    // The address is well formed up to the zone suffix; %eth0 makes the whole entry one that is
    // not understood.
    QTest::newRow("one") << "1.2.3.4\r\nfe80::1%eth0\r\n"_ba
                         << u"\r\n1 entry of Blacklistspyware.txt is neither an IP address nor a "
                            "range; it matches no connection.\r\n"_s;
    QTest::newRow("several") << "10.0.0.0/33\r\n1.2.3.4/\r\n\r\n/8\r\n::/129\r\n"_ba
                             << u"\r\n4 entries of Blacklistspyware.txt are neither IP addresses "
                                "nor ranges; they match no connection.\r\n"_s;
}

// The telling belongs to the load and not to the poll. Loading the same unchanged file again tells
// it again. For the row that expects nothing, told is empty and so is told.repeated(2), so the
// same checks show that the box stays empty.
void TestConnectionBlocker::entriesNotUnderstoodAreToldOncePerLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, told);
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, bytes);
    fw.blocker.loadBlacklist(BlacklistCategory::Spyware);
    QCOMPARE(fw.boxLines(), told);
    fw.blocker.poll();
    fw.blocker.poll();
    QCOMPARE(fw.boxLines(), told); // not at every poll
    fw.blocker.loadBlacklist(BlacklistCategory::Spyware);
    QCOMPARE(fw.boxLines(), told.repeated(2)); // once for each load
}

// Turning on has already listed both connections once. The poll empties the view before it fills
// it, so they appear once and not twice; with no rows left the view is empty and the count reads
// "0".
void TestConnectionBlocker::pollRebuildsTheViewAndCount()
{
    Firewall fw;
    fw.table.rows = {FakeTcpTable::connection(kGood, 443, 50001),
                     FakeTcpTable::connection(kBad, 22, 50002)};
    fw.blocker.turnBlockerOn();
    fw.blocker.poll();
    QCOMPARE(fw.blocker.connectionViewText(),
             line(u"198.51.100.20"_s, 443) + line(u"203.0.113.9"_s, 22));
    QCOMPARE(fw.blocker.remoteList(), (QStringList{u"198.51.100.20"_s, u"203.0.113.9"_s}));
    QCOMPARE(fw.narrator->connectionCountText(), u"2"_s);
    fw.table.rows.clear();
    fw.blocker.poll();
    QCOMPARE(fw.blocker.connectionViewText(), QString());
    QCOMPARE(fw.narrator->connectionCountText(), u"0"_s);
}

// Turning off stops the poll and empties the Microsoft list in memory, while Spyware stays loaded.
void TestConnectionBlocker::turningOffEmptiesOnlyTheMicrosoftList()
{
    Firewall fw;
    fw.writeList(u"Blacklistmicrosoft.txt"_s, "203.0.113.9\r\n");
    fw.writeList(u"Blacklistspyware.txt"_s, "1.1.1.1\r\n");
    fw.table.rows = {FakeTcpTable::connection(kBad, 80)};
    fw.blocker.turnBlockerOn();
    fw.blocker.loadBlacklist(BlacklistCategory::Microsoft);
    // Forgets the sound of turning on, so that the comparison below sees just the one of turning
    // off.
    fw.speaker.played.clear();

    fw.blocker.turnBlockerOff();
    QVERIFY(!fw.blocker.pollEnabled());
    QCOMPARE(fw.narrator->pageStatusText(), u"Firewall is Turned OFF"_s);
    QCOMPARE(fw.narrator->mainStatusText(), u"Firewall status: OFF"_s);
    QVERIFY(fw.narrator->activationLinkVisible());
    QVERIFY(fw.boxLines().endsWith(u"\r\nFirewall is turned OFF"_s));
    QCOMPARE(fw.speaker.played, QStringList{u"firewalldeac.WAV"_s});
    QCOMPARE(fw.blacklists.list(BlacklistCategory::Microsoft).size(), 0);
    // The caption is not refreshed when the list is emptied, so it still says 1; it changes to 0
    // at the next turnBlockerOn() below.
    QCOMPARE(fw.blacklists.countCaption(BlacklistCategory::Microsoft), u"1 (Microsoft) "_s);
    QCOMPARE(fw.blacklists.list(BlacklistCategory::Spyware).size(), 1);

    // A poll now matches nothing of the Microsoft list.
    fw.blocker.poll();
    QVERIFY(fw.table.deletions.isEmpty());

    // Turning on again reloads Spyware and shows the Microsoft count as it is.
    fw.blocker.turnBlockerOn();
    QCOMPARE(fw.blacklists.countCaption(BlacklistCategory::Microsoft), u"0 (Microsoft) "_s);
    QCOMPARE(fw.blacklists.listStatus(BlacklistCategory::Microsoft), u"Loaded"_s);
}

// The poll and the blocker's ON/OFF state are separate: loading a list starts the poll, while the
// status stays OFF and the activation link stays visible.
void TestConnectionBlocker::loadingAListStartsThePoll()
{
    Firewall fw;
    fw.writeList(u"CorporationBankBlacklist.txt"_s, "9.9.9.9\r\n");
    fw.blocker.startUp();
    QSignalSpy poll(&fw.blocker, &ConnectionBlocker::pollEnabledChanged);
    fw.blocker.loadBlacklist(BlacklistCategory::BanksCorporations);
    QVERIFY(fw.blocker.pollEnabled());
    QCOMPARE(poll.size(), 1);
    QCOMPARE(fw.narrator->mainStatusText(), u"Firewall status: OFF"_s);
    QVERIFY(fw.narrator->activationLinkVisible());

    // While the poll runs, a load stops it and starts it again, so that no
    // poll sees a list half loaded.
    poll.clear();
    fw.blocker.loadBlacklist(BlacklistCategory::BanksCorporations);
    QCOMPARE(poll.size(), 2);
    QCOMPARE(poll.at(0).at(0).toBool(), false);
    QCOMPARE(poll.at(1).at(0).toBool(), true);
}

// A list that cannot be read does not stop the turning on: the failure is told in the box and the
// poll runs all the same.
void TestConnectionBlocker::unreadableSpywareListIsTold()
{
    Firewall fw; // no list files at all
    fw.blocker.turnBlockerOn();
    QCOMPARE(fw.blacklists.listStatus(BlacklistCategory::Spyware), u"Unloaded"_s);
    // Only the start is compared, because the reason after the colon is not fixed by this test.
    QVERIFY2(
        fw.boxLines().startsWith(u"\r\nFirewall is turned ON\r\nThe blacklist Blacklistspyware.txt "
                                 "could not be read: "_s),
        qPrintable(fw.boxLines()));
    QVERIFY(fw.blocker.pollEnabled());
}

// The table answers with the same reason text in both rows. For NotPermitted the blocker puts its
// own wording about the missing right in its place; for Refused it passes the table's reason on.
void TestConnectionBlocker::refusedDeletionIsToldOnceAndNotAsDone_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no right") << int(TcpTable::Deletion::Outcome::NotPermitted)
                              << u"this program lacks the right to end connections (run it with "
                                 "CAP_NET_ADMIN)"_s;
    QTest::newRow("not supported")
        << int(TcpTable::Deletion::Outcome::Refused) << u"Operation not supported"_s;
}

// The blocker remembers refusals by connection and not by address. The refusal is written once for
// the first connection, once more for the second, and twice more after both have gone and
// returned: 1, 2, then 4.
void TestConnectionBlocker::refusedDeletionIsToldOnceAndNotAsDone()
{
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n");
    fw.table.deletionAnswer = {TcpTable::Deletion::Outcome(outcome), u"Operation not supported"_s};
    fw.table.rows = {FakeTcpTable::connection(kBad, 80, 50001)};
    fw.blocker.loadBlacklist(BlacklistCategory::Spyware);
    const QString refusal = u"203.0.113.9 could not be Disconnected: "_s + reason + u"\r\n"_s;

    fw.blocker.poll();
    fw.blocker.poll();
    QCOMPARE(fw.boxLines(), refusal);
    QCOMPARE(fw.table.deletions.size(), 2); // asked again at each poll, told once

    // A second connection to the same address is told once as well.
    fw.table.rows.append(FakeTcpTable::connection(kBad, 80, 50002));
    fw.blocker.poll();
    QCOMPARE(fw.boxLines(), refusal.repeated(2));

    // Once the connections are gone and come back, they are new connections.
    const QList<TcpRow> rows = fw.table.rows;
    fw.table.rows.clear();
    // This poll over an empty table lets the blocker see that the connections are gone and forget
    // their refusals. Without it the rows put back below would pass for the old ones, and nothing
    // more would be told.
    fw.blocker.poll();
    fw.table.rows = rows;
    fw.blocker.poll();
    QCOMPARE(fw.boxLines(), refusal.repeated(4));
}

// The missing right is told when the blocker is turned on, before a deletion is tried, and
// straight after the turned-on line. Turning off and on again does not repeat it.
void TestConnectionBlocker::missingRightIsToldOnceAtTurnOn()
{
    Firewall fw;
    fw.table.mayDelete = false;
    fw.blocker.turnBlockerOn();
    fw.blocker.turnBlockerOff();
    fw.blocker.turnBlockerOn();
    const QString notice =
        u"Blacklisted connections cannot be disconnected: this program lacks the right "
        "to end connections (run it with CAP_NET_ADMIN)."_s;
    QCOMPARE(fw.boxLines().count(notice), 1);
    QVERIFY(fw.boxLines().contains(u"Firewall is turned ON\r\n"_s + notice));
}

// Reading and dropping are called separately to leave a gap between them. The drop works from the
// rows already read, so one deletion is still asked for, but a connection that ended by itself is
// logged neither as disconnected nor as refused.
void TestConnectionBlocker::connectionGoneMeanwhileIsNotLogged()
{
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n");
    fw.table.rows = {FakeTcpTable::connection(kBad, 80)};
    fw.blocker.loadBlacklist(BlacklistCategory::Spyware);
    fw.blocker.readConnectionTable();
    fw.table.rows.clear(); // it closes before the drop
    fw.blocker.dropBlacklistedConnections();
    QCOMPARE(fw.table.deletions.size(), 1);
    QCOMPARE(fw.boxLines(), QString());
}

void TestConnectionBlocker::tableFailureIsShownOnceWhileItRepeats_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("table") << int(TcpTable::Read::Status::TableUnavailable)
                           << u"Unable to Access TCP Table"_s;
    QTest::newRow("entries") << int(TcpTable::Read::Status::EntriesUnavailable)
                             << u"Unable to Access TCP Table Entries"_s;
}

// A failed read is shown in a prompt, and repeated failures stay silent until a good read comes
// between them. Three failed polls give one prompt; a good poll and one more failure give the
// second.
void TestConnectionBlocker::tableFailureIsShownOnceWhileItRepeats()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    Firewall fw;
    fw.writeList(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n");
    // The refused deletion leaves the connection standing in the blocker's rows, so each of the
    // three failed polls asks for it again. That is where the 3 deletions below come from.
    fw.table.deletionAnswer = {TcpTable::Deletion::Outcome::NotPermitted, {}};
    fw.table.rows = {FakeTcpTable::connection(kBad, 80)};
    // Turning on also loads the list and leaves rows to fall back on; without this read the failed
    // polls would have nothing to match.
    fw.blocker.turnBlockerOn(); // a good read first
    fw.table.readStatus = TcpTable::Read::Status(status);
    for (int i = 0; i < 3; ++i)
        fw.blocker.poll();
    QCOMPARE(fw.prompts.shown.size(), 1);
    QCOMPARE(fw.prompts.shown.at(0).text, message);
    // The view and count show nothing; the last good rows are still matched.
    QCOMPARE(fw.blocker.connectionViewText(), QString());
    QCOMPARE(fw.narrator->connectionCountText(), u"0"_s);
    QCOMPARE(fw.table.deletions.size(), 3);

    // After a good read, a new failure is told again.
    fw.table.readStatus = TcpTable::Read::Status::Ok;
    fw.blocker.poll();
    fw.table.readStatus = TcpTable::Read::Status(status);
    fw.blocker.poll();
    QCOMPARE(fw.prompts.shown.size(), 2);
}

// Reads run in the background here, so results arrive through signals. A poll asked for while a
// read is under way is dropped, whereas a listing asked for during a poll waits its turn.
void TestConnectionBlocker::backgroundReadsOneAtATime()
{
    BlockerParts parts;
    parts.writeList(u"Blacklistspyware.txt"_s, "203.0.113.9\r\n");
    FakeTcpTable table;
    table.rows = {FakeTcpTable::connection(kBad, 80, 50001), FakeTcpTable::connection(kGood, 443)};
    // Built after parts and table, so it is destroyed before both.
    ConnectionBlocker blocker(parts.services(table, true));
    parts.narrate(blocker);
    QSignalSpy finished(&blocker, &ConnectionBlocker::pollFinished);
    QSignalSpy view(&blocker, &ConnectionBlocker::connectionViewChanged);

    blocker.turnBlockerOn(); // a listing read starts
    blocker.poll();          // skipped: a read is under way
    BRINDLE_TRY_COMPARE(view.size(), 1);
    QCOMPARE(table.reads, 1);
    // Neither the listing read nor the skipped poll counts as a finished poll, so pollFinished
    // must not have been sent yet.
    QVERIFY(finished.isEmpty());
    QCOMPARE(blocker.connectionViewText(),
             line(u"203.0.113.9"_s, 80) + line(u"198.51.100.20"_s, 443));

    blocker.poll();
    blocker.readConnectionTable(); // follows the poll's read
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(parts.narrator->connectionCountText(), u"2"_s);
    QCOMPARE(table.deletions.size(), 1);
    QVERIFY(parts.box.text().endsWith(
        u"203.0.113.9 has been Disconnected at 12/08/2008 09:30:00\r\n"_s));
    // One read for turning on, one for the second poll and one for the listing after it; the
    // skipped poll made none.
    BRINDLE_TRY_COMPARE(table.reads, 3);
    // The poll lists both connections before it ends kBad, so kBad stays in the view. The listing
    // that follows finds only kGood and adds it to what is there, which gives kGood twice.
    BRINDLE_TRY_COMPARE(blocker.connectionViewText(), line(u"203.0.113.9"_s, 80) +
                                                          line(u"198.51.100.20"_s, 443) +
                                                          line(u"198.51.100.20"_s, 443));
}

// The order stays day, month, year with two digits in every row; the locale supplies just the
// separators. Swedish therefore gives 03-02-2008 and not a year in front, and Finnish also changes
// the time, to 07.05.09. Single-digit values make a missing leading zero or a swapped day and
// month visible.
void TestConnectionBlocker::disconnectionLineUsesTheLocaleSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QDateTime when(QDate(2008, 2, 3), QTime(7, 5, 9));
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                             << u"1.2.3.4 has been Disconnected at 03/02/2008 07:05:09\r\n"_s;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << u"1.2.3.4 has been Disconnected at 03.02.2008 07:05:09\r\n"_s;
    QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden)
                             << u"1.2.3.4 has been Disconnected at 03-02-2008 07:05:09\r\n"_s;
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish, QLocale::Finland)
                             << u"1.2.3.4 has been Disconnected at 03.02.2008 07.05.09\r\n"_s;
}

// Calls the text function directly with a locale, so the result does not depend on the machine's
// own settings and needs no blocker.
void TestConnectionBlocker::disconnectionLineUsesTheLocaleSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2008, 2, 3), QTime(7, 5, 9));
    QCOMPARE(brindle::firewall_texts::disconnectionLine(u"1.2.3.4"_s, when, locale), expected);
}

// No widgets are needed, so a QCoreApplication is enough. The moc file has to be included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestConnectionBlocker)
#include "tst_connection_blocker.moc"
