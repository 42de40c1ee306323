// Feed lists in the netset form: which entries are kept, which are skipped
// and why, and that a kept entry ends the connections it holds.

#include "blocker_parts.h"
#include "fake_tcp_table.h"
#include "firewall/blacklist_set.h"
#include "firewall/feed_blacklist.h"
#include "support/temp_program_folder.h"

#include <QtTest>

using namespace brindle;
using namespace Qt::StringLiterals;
using brindle::test::BlockerParts;
using brindle::test::FakeTcpTable;

namespace {

// The optional from fromEntry is dereferenced unchecked, so this serves only literals known to
// parse.
AddressRange rangeOf(const char *entry)
{
    return *AddressRange::fromEntry(QString::fromLatin1(entry));
}

} // namespace

// The first pair of functions checks one feed line at a time through FeedBlacklist alone. The next
// runs a whole blocker against a fake connection table, and the last pair counts entries over
// several feeds through BlacklistSet.
class TestFeedBlacklists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entriesKeptOrSkipped_data();
    void entriesKeptOrSkipped();
    void keptEntryEndsItsConnectionAndIsTold();
    void feedsAreCountedBesideTheThreeLists_data();
    void feedsAreCountedBesideTheThreeLists();
};

void TestFeedBlacklists::entriesKeptOrSkipped_data()
{
    // One feed line per row. An empty userList or updateServer means that the program has none,
    // and kept false means that the line counts as skipped.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("userList");
    QTest::addColumn<QString>("updateServer");
    QTest::newRow("public address") << "45.33.32.156"_ba << true << QString() << QString();
    QTest::newRow("public range, comment after")
        << "5.188.10.0/23 # spamhaus drop"_ba << true << QString() << QString();
    QTest::newRow("ipv6 public") << "2a00:1450::/32"_ba << true << QString() << QString();
    QTest::newRow("private 10/8") << "10.0.0.0/8"_ba << false << QString() << QString();
    QTest::newRow("private 192.168/16") << "192.168.0.0/16"_ba << false << QString() << QString();
    QTest::newRow("private inside 172.16/12") << "172.20.1.1"_ba << false << QString() << QString();
    QTest::newRow("loopback") << "127.0.0.1"_ba << false << QString() << QString();
    QTest::newRow("link-local") << "169.254.10.0/24"_ba << false << QString() << QString();
    QTest::newRow("multicast and reserved") << "224.0.0.0/3"_ba << false << QString() << QString();
    QTest::newRow("range holding a private block")
        << "8.0.0.0/4"_ba << false << QString() << QString();
    QTest::newRow("ipv6 loopback") << "::1"_ba << false << QString() << QString();
    QTest::newRow("ipv6 unique local") << "fd00::/8"_ba << false << QString() << QString();
    QTest::newRow("the update server")
        << "45.33.32.0/24"_ba << false << QString() << u"45.33.32.156"_s;
    QTest::newRow("private, but the user's own list names it")
        << "10.1.2.3"_ba << true << u"10.0.0.0/8"_s << QString();
    QTest::newRow("update server, but the user names it")
        << "45.33.32.156"_ba << true << u"45.33.32.156"_s << u"45.33.32.156"_s;
}

void TestFeedBlacklists::entriesKeptOrSkipped()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, kept);
    QFETCH(QString, userList);
    QFETCH(QString, updateServer);
    QList<AddressRange> user;
    if (!userList.isEmpty())
        user.append(*AddressRange::fromEntry(userList));
    std::optional<IpAddress> server;
    if (!updateServer.isEmpty())
        server = IpAddress::parseIpv4(updateServer.toStdString());

    // The comment lines and the blank line around the tested one must count neither as entries nor
    // as skipped, or the exact counts below would be off.
    const FeedBlacklist feed = FeedBlacklist::fromText(
        u"level1.netset"_s, QByteArray("# a feed\n#\n\n" + line + "\n"), user, server);

    QCOMPARE(feed.list().size(), kept ? 1 : 0);
    QCOMPARE(feed.skipped(), kept ? 0 : 1);
    QVERIFY(feed.statusLine().contains(
        u"level1.netset loaded: %1 entries, %2 skipped"_s.arg(kept ? 1 : 0).arg(kept ? 0 : 1)));
    // The address that a row above shelters as the update server is an ordinary public one when no
    // server is given.
    QCOMPARE(FeedBlacklist::isSheltered(rangeOf("45.33.32.156"), std::nullopt), false);
}

// Runs the whole path: files in a temporary folder, a load, one poll over a fake table, then a
// look at the narrated lines and the rows left.
void TestFeedBlacklists::keptEntryEndsItsConnectionAndIsTold()
{
    BlockerParts parts;
    FakeTcpTable table;
    ConnectionBlocker blocker{parts.services(table)};
    parts.narrate(blocker);
    parts.folder.makeFolder(u"signatures"_s);
    // Of the three entries the two private blocks are skipped and the public /24 is kept, which
    // gives the "1 entries, 2 skipped" expected below.
    parts.folder.write(u"signatures/level1.netset"_s,
                       "# level 1\n10.0.0.0/8\n192.168.0.0/16\n45.33.32.0/24\n");
    parts.writeList(u"Blacklistspyware.txt"_s, "192.168.7.7\r\n");
    const IpAddress feedListed = FakeTcpTable::address(45, 33, 32, 156);
    const IpAddress lan = FakeTcpTable::address(10, 1, 1, 1);
    const IpAddress userListed = FakeTcpTable::address(192, 168, 7, 7);
    // One connection for each outcome: held by the feed, private and on no list, private but named
    // by the user.
    table.rows = {FakeTcpTable::connection(feedListed, 443, 50001),
                  FakeTcpTable::connection(lan, 445, 50002),
                  FakeTcpTable::connection(userListed, 80, 50003)};

    // Loading a single category brings in the feeds as well. It must come before the poll, which
    // compares the table with what is loaded by then.
    blocker.loadBlacklist(BlacklistCategory::Spyware);
    blocker.poll();

    const QString lines = parts.boxLines();
    QVERIFY2(lines.contains(u"-- Feed list level1.netset loaded: 1 entries, 2 skipped"_s),
             qPrintable(lines));
    // The user's list names one address of 192.168.0.0/16, not the whole block: the
    // feed's block is skipped, the user's address still ends its connection.
    QCOMPARE(parts.blacklists.feeds().first().list().entries(), QStringList{u"45.33.32.0/24"_s});
    QVERIFY2(lines.contains(u"45.33.32.0/24 has been Disconnected"_s), qPrintable(lines));
    QVERIFY2(lines.contains(u"192.168.7.7 has been Disconnected"_s), qPrintable(lines));
    QCOMPARE(table.rows, (QList<TcpRow>{FakeTcpTable::connection(lan, 445, 50002)}));
    QVERIFY(parts.blacklists.addressSpans().contains(feedListed));
}

// The feeds' kept entries, in all feeds, make a count of their own beside the
// three lists' captions, which stay as they were; no feed, no caption.
void TestFeedBlacklists::feedsAreCountedBesideTheThreeLists_data()
{
    QTest::addColumn<QByteArrayList>("feeds");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no feed") << QByteArrayList() << QString();
    // A feed that holds no entries still gets a caption with 0, while having no feed at all gives
    // an empty string.
    QTest::newRow("an empty feed") << QByteArrayList{"# nothing yet\n"_ba} << u"0 (Feed lists) "_s;
    QTest::newRow("two feeds, skipped entries not counted")
        << QByteArrayList{"45.33.32.0/24\n10.0.0.0/8\n"_ba, "5.188.10.0/23\n2a00:1450::/32\n"_ba}
        << u"3 (Feed lists) "_s;
}

void TestFeedBlacklists::feedsAreCountedBesideTheThreeLists()
{
    QFETCH(QByteArrayList, feeds);
    QFETCH(QString, caption);
    brindle::test::TempProgramFolder folder;
    folder.makeFolder(u"signatures"_s);
    for (qsizetype i = 0; i < feeds.size(); ++i)
        folder.write(u"signatures/feed%1.netset"_s.arg(i), feeds.at(i));
    folder.write(u"Blacklistspyware.txt"_s, "192.168.7.7\r\n");
    BlacklistSet blacklists(folder.path());
    QCOMPARE(blacklists.feedCountCaption(), QString());

    // The spy has to be connected before the load, since it records just the signals sent after
    // its creation.
    QSignalSpy changed(&blacklists, &BlacklistSet::captionsChanged);
    blacklists.loadBlacklist(BlacklistCategory::Spyware);
    QCOMPARE(blacklists.feedCountCaption(), caption);
    QCOMPARE(blacklists.countCaption(BlacklistCategory::Spyware), u"1 (Spyware) "_s);
    QVERIFY(!changed.isEmpty());

    // Unloading the lists drops the feeds too, and the caption goes back to empty instead of to 0.
    blacklists.unloadAllBlacklists();
    QCOMPARE(blacklists.feedCountCaption(), QString());
}

QTEST_GUILESS_MAIN(TestFeedBlacklists)
#include "tst_feed_blacklists.moc"
