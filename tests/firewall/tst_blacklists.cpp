/*
 * Checks the blacklists from the bytes of a file up to the address spans drawn from all loaded
 * lists. BlacklistFile::parse splits bytes into entries, Blacklist keeps the entries as written
 * and finds the positions of those that hold an address, and BlacklistSet loads one file per
 * category from a folder and keeps captions and spans for them. The tests follow the same path:
 * parsing first, then matching on a single list, then loading, unloading and failing with real
 * files in a temporary folder. Captions and entries are separate state in the set, and one test
 * relies on them differing for a while.
 */
#include "firewall/blacklist.h"
#include "firewall/blacklist_file.h"
#include "firewall/blacklist_set.h"
#include "support/temp_program_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::Blacklist;
using brindle::BlacklistCategory;
using brindle::BlacklistFile;
using brindle::BlacklistSet;
using brindle::test::TempProgramFolder;

namespace {

// The address a connection's remote end would have.
brindle::IpAddress address(const QString &text)
{
    const std::string written = text.toStdString();
    const auto parsed = text.contains(u':') ? brindle::IpAddress::parseIpv6(written)
                                            : brindle::IpAddress::parseIpv4(written);
    Q_ASSERT(parsed);
    return *parsed;
}

// The order here is Spyware, Banks/Corporations, Microsoft, while statuses() below starts with
// Microsoft. Expected lists must follow the order of the helper they are compared with.
QStringList countCaptions(const BlacklistSet &set)
{
    return {set.countCaption(BlacklistCategory::Spyware),
            set.countCaption(BlacklistCategory::BanksCorporations),
            set.countCaption(BlacklistCategory::Microsoft)};
}

QStringList statuses(const BlacklistSet &set)
{
    return {set.listStatus(BlacklistCategory::Microsoft),
            set.listStatus(BlacklistCategory::Spyware),
            set.listStatus(BlacklistCategory::BanksCorporations)};
}

} // namespace

// Each slot whose name ends in _data supplies the rows for the slot it is named after. Each test
// makes its own list or folder, so the slots don't depend on one another.
class TestBlacklists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void positionsOfTrimmedEntries();
    void matcher_data();
    void matcher();
    void entriesThatNameNoAddress_data();
    void entriesThatNameNoAddress();
    void startUpCaptions();
    void loadReplacesTheListAndCountsEveryLine();
    void unloadTouchesOneList();
    void unloadAllClearsEverything();
    void emptyListLeavesTheCaptions();
    void unreadableFiles_data();
    void unreadableFiles();
    void largeAndOddFilesLoad_data();
    void largeAndOddFilesLoad();
    void addressSpansAreWhatTheListsHold_data();
    void addressSpansAreWhatTheListsHold();
    void addressSpansFollowEveryChange();
};

// The rows fix the line rule: a CR ends a line and takes a directly following LF with it, while an
// LF elsewhere is ordinary text. A line end at the end of the file adds no empty entry, and
// nothing is trimmed or checked for being an address at this stage.
void TestBlacklists::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("CR LF lines") << "1.2.3.4\r\n5.6.7.8\r\n"_ba
                                 << QStringList{u"1.2.3.4"_s, u"5.6.7.8"_s};
    QTest::newRow("last line without line end")
        << "1.2.3.4\r\n5.6.7.8"_ba << QStringList{u"1.2.3.4"_s, u"5.6.7.8"_s};
    QTest::newRow("lone CR ends a line")
        << "1.2.3.4\r5.6.7.8\r"_ba << QStringList{u"1.2.3.4"_s, u"5.6.7.8"_s};
    QTest::newRow("lone LF stays in the entry")
        << "1.2.3.4\n5.6.7.8\n"_ba << QStringList{u"1.2.3.4\n5.6.7.8\n"_s};
    QTest::newRow("CR CR LF gives an empty entry")
        << "1.2.3.4\r\r\n5.6.7.8"_ba << QStringList{u"1.2.3.4"_s, QString(), u"5.6.7.8"_s};
    QTest::newRow("blank lines are entries")
        << "\r\n\r\n1.2.3.4\r\n"_ba << QStringList{QString(), QString(), u"1.2.3.4"_s};
    QTest::newRow("blanks kept") << "  1.2.3.4 \r\n"_ba << QStringList{u"  1.2.3.4 "_s};
    QTest::newRow("not an address")
        << "evil.example\r\n10.0.0.0/8\r\n"_ba << QStringList{u"evil.example"_s, u"10.0.0.0/8"_s};
    // The length of 10 is given because the constructor would otherwise stop at the NUL and keep
    // just "1.2". The NUL must survive into the entry.
    QTest::newRow("NUL inside") << QByteArray("1.2\0.3.4\r\n", 10)
                                << QStringList{u"1.2\u0000.3.4"_s};
}

void TestBlacklists::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QCOMPARE(BlacklistFile::parse(bytes), entries);
}

void TestBlacklists::positionsOfTrimmedEntries()
{
    Blacklist list;
    list.setEntries({u" 10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.1  "_s, u"\t10.0.0.3"_s, QString(),
                     u"10.0.0.1"_s});
    QCOMPARE(list.positionsOf(address(u"10.0.0.1"_s)), (QList<qsizetype>{0, 2, 5}));
    QCOMPARE(list.positionsOf(address(u"10.0.0.2"_s)), (QList<qsizetype>{1}));
    // Only blanks are trimmed: a tab is part of the entry.
    QVERIFY(list.positionsOf(address(u"10.0.0.3"_s)).isEmpty());
    QVERIFY(list.positionsOf(address(u"10.0.0.4"_s)).isEmpty());
    // Trimming serves matching alone: the stored entry still has its leading blank.
    QCOMPARE(list.entry(0), u" 10.0.0.1"_s);
    QCOMPARE(list.notUnderstoodCount(), 1); // the tab; the empty entry is no attempt
    // Clearing must also drop the lookup data and the count of entries not understood, not just
    // the entries.
    list.clear();
    QVERIFY(list.positionsOf(address(u"10.0.0.1"_s)).isEmpty());
    QCOMPARE(list.notUnderstoodCount(), 0);
}

// Each row gives a list, one remote address and the positions expected for it. Every entry in
// these rows is one the list understands, and matcher() checks that too, so an empty result means
// "does not hold the address" and not "could not be read".
void TestBlacklists::matcher_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QList<qsizetype>>("positions");
    using P = QList<qsizetype>;
    const QStringList v4Block{u"192.0.2.0/24"_s};
    QTest::newRow("an address") << QStringList{u"192.0.2.1"_s} << u"192.0.2.1"_s << P{0};
    QTest::newRow("another address") << QStringList{u"192.0.2.1"_s} << u"192.0.2.2"_s << P{};
    QTest::newRow("block, first address") << v4Block << u"192.0.2.0"_s << P{0};
    QTest::newRow("block, last address") << v4Block << u"192.0.2.255"_s << P{0};
    QTest::newRow("just below the block") << v4Block << u"192.0.1.255"_s << P{};
    QTest::newRow("just above the block") << v4Block << u"192.0.3.0"_s << P{};
    QTest::newRow("/32 is the address") << QStringList{u"192.0.2.1/32"_s} << u"192.0.2.1"_s << P{0};
    QTest::newRow("/31") << QStringList{u"192.0.2.2/31"_s} << u"192.0.2.3"_s << P{0};
    QTest::newRow("/0 holds every IPv4 address")
        << QStringList{u"0.0.0.0/0"_s} << u"203.0.113.9"_s << P{0};
    // IPv4 addresses are treated as the IPv6 range ::ffff:0:0/96, so the widest IPv4 block ends
    // where that range ends. The reverse does not hold: ::/0 below includes IPv4.
    QTest::newRow("/0 of IPv4 holds no IPv6 address")
        << QStringList{u"0.0.0.0/0"_s} << u"2001:db8::1"_s << P{};
    QTest::newRow("host bits set: the block they lie in")
        << QStringList{u"192.0.2.77/24"_s} << u"192.0.2.1"_s << P{0};
    QTest::newRow("IPv6 compressed")
        << QStringList{u"2001:db8::1"_s} << u"2001:db8:0:0:0:0:0:1"_s << P{0};
    QTest::newRow("IPv6 upper case") << QStringList{u"2001:DB8::A"_s} << u"2001:db8::a"_s << P{0};
    QTest::newRow("IPv6 written out with leading zeros")
        << QStringList{u"2001:0db8:0000:0000:0000:0000:0000:0001"_s} << u"2001:db8::1"_s << P{0};
    QTest::newRow("IPv6 block, last address")
        << QStringList{u"2001:db8::/32"_s} << u"2001:db8:ffff:ffff:ffff:ffff:ffff:ffff"_s << P{0};
    QTest::newRow("IPv6 block, next address")
        << QStringList{u"2001:db8::/32"_s} << u"2001:db9::"_s << P{};
    QTest::newRow("IPv6 /128") << QStringList{u"2001:db8::1/128"_s} << u"2001:db8::1"_s << P{0};
    // An address is held as two 64-bit halves, and bit 65 is the top bit of the lower one. The
    // entry has that bit set (8000), so ffff in the same group matches, and 7fff in the next row,
    // where the bit is clear, doesn't.
    QTest::newRow("IPv6 /65 across the halves")
        << QStringList{u"2001:db8::8000:0:0:0/65"_s} << u"2001:db8::ffff:0:0:1"_s << P{0};
    QTest::newRow("IPv6 /65, the other half")
        << QStringList{u"2001:db8::8000:0:0:0/65"_s} << u"2001:db8::7fff:0:0:1"_s << P{};
    QTest::newRow("loopback") << QStringList{u"::1"_s} << u"::1"_s << P{0};
    QTest::newRow("IPv6 loopback is not IPv4 loopback")
        << QStringList{u"::1"_s} << u"127.0.0.1"_s << P{};
    QTest::newRow("IPv4-mapped entry, IPv4 address")
        << QStringList{u"::ffff:192.0.2.1"_s} << u"192.0.2.1"_s << P{0};
    QTest::newRow("IPv4-mapped block")
        << QStringList{u"::FFFF:192.0.2.0/120"_s} << u"192.0.2.200"_s << P{0};
    QTest::newRow("IPv4 embedded in another prefix")
        << QStringList{u"64:ff9b::192.0.2.1"_s} << u"64:ff9b::c000:201"_s << P{0};
    QTest::newRow("::/0 holds IPv4 addresses too, as ::ffff:0:0/96")
        << QStringList{u"::/0"_s} << u"192.0.2.1"_s << P{0};
    const QStringList nested{u"10.0.0.0/8"_s, u"10.1.0.0/16"_s, u"10.1.2.3"_s, u"10.1.2.3"_s,
                             u"10.2.0.0/16"_s};
    QTest::newRow("nested: every entry that holds it, in list order")
        << nested << u"10.1.2.3"_s << P{0, 1, 2, 3};
    QTest::newRow("nested: a sibling block") << nested << u"10.2.0.1"_s << P{0, 4};
    QTest::newRow("nested: only the outer block") << nested << u"10.3.0.1"_s << P{0};
    // The narrow entry stands before the block around it, so the result must be in list order and
    // not ordered by address or by size of block.
    QTest::newRow("inner entry first")
        << QStringList{u"10.1.2.3"_s, u"10.0.0.0/8"_s} << u"10.1.2.3"_s << P{0, 1};
    QTest::newRow("past a nested chain that ends before it")
        << QStringList{u"10.0.0.0/8"_s, u"10.0.0.0/16"_s, u"10.0.5.0/24"_s, u"10.200.0.0/16"_s}
        << u"10.100.0.1"_s << P{0};
    QTest::newRow("one block written three ways")
        << QStringList{u"192.0.2.0/24"_s, u"192.0.2.9/24"_s, u" ::ffff:192.0.2.0/120 "_s}
        << u"192.0.2.5"_s << P{0, 1, 2};
    QTest::newRow("families side by side")
        << QStringList{u"2001:db8::/32"_s, u"192.0.2.0/24"_s, u"::ffff:0:0/96"_s, u"::1"_s}
        << u"192.0.2.5"_s << P{1, 2};
    QTest::newRow("blanks around it")
        << QStringList{u"  2001:db8::1  "_s} << u"2001:db8::1"_s << P{0};
}

void TestBlacklists::matcher()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, remote);
    QFETCH(QList<qsizetype>, positions);
    Blacklist list;
    list.setEntries(entries);
    QCOMPARE(list.positionsOf(address(remote)), positions);
    QCOMPARE(list.notUnderstoodCount(), 0);
}

// In the rows that are not understood, the remote address is often the one a looser reader would
// make of the entry, so accepting it by mistake shows up as a match as well as in the count.
void TestBlacklists::entriesThatNameNoAddress_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("understood"); // and then holds the remote address
    QTest::newRow("prefix over 32") << u"10.0.0.0/33"_s << u"10.0.0.0"_s << false;
    QTest::newRow("prefix missing") << u"1.2.3.4/"_s << u"1.2.3.4"_s << false;
    QTest::newRow("address missing") << u"/8"_s << u"0.0.0.1"_s << false;
    QTest::newRow("IPv6 prefix over 128") << u"::/129"_s << u"::1"_s << false;
    QTest::newRow("host bits set") << u"1.2.3.4/24"_s << u"1.2.3.200"_s << true;
    QTest::newRow("IPv6 host bits set") << u"2001:db8::1/32"_s << u"2001:db8:1::"_s << true;
    QTest::newRow("zone index") << u"fe80::1%eth0"_s << u"fe80::1"_s << false;
    QTest::newRow("zone index with a prefix") << u"fe80::%2/64"_s << u"fe80::1"_s << false;
    QTest::newRow("link-local without a zone") << u"fe80::1"_s << u"fe80::1"_s << true;
    // The entry starts like a valid address but continues with 10,485,760 zeros. It must be
    // refused as a whole, not cut off to 1.2.3.4.
    QTest::newRow("a 10 MB line") << u"1.2.3.4"_s + QString(10 * 1024 * 1024, u'0') << u"1.2.3.4"_s
                                  << false;
    QTest::newRow("host name") << u"evil.example"_s << u"1.2.3.4"_s << false;
    QTest::newRow("comment after it") << u"1.2.3.0/24 ; SBL1"_s << u"1.2.3.4"_s << false;
    QTest::newRow("comment line") << u"# 1.2.3.4"_s << u"1.2.3.4"_s << false;
    QTest::newRow("three parts") << u"1.2.3"_s << u"1.2.0.3"_s << false;
    QTest::newRow("five parts") << u"1.2.3.4.5"_s << u"1.2.3.4"_s << false;
    QTest::newRow("leading zero") << u"01.2.3.4"_s << u"1.2.3.4"_s << false;
    // Cut to eight bits, 256 would become 0, hence the remote address 1.2.3.0.
    QTest::newRow("part over 255") << u"1.2.3.256"_s << u"1.2.3.0"_s << false;
    QTest::newRow("hexadecimal IPv4") << u"0x7f.0.0.1"_s << u"127.0.0.1"_s << false;
    QTest::newRow("prefix with a leading zero") << u"1.2.3.0/08"_s << u"1.2.3.4"_s << false;
    QTest::newRow("prefix with a sign") << u"1.2.3.0/+24"_s << u"1.2.3.4"_s << false;
    QTest::newRow("negative prefix") << u"1.2.3.0/-0"_s << u"1.2.3.4"_s << false;
    QTest::newRow("two prefixes") << u"2001:db8::/32/32"_s << u"2001:db8::1"_s << false;
    QTest::newRow("brackets") << u"[2001:db8::1]"_s << u"2001:db8::1"_s << false;
    QTest::newRow("three colons") << u"2001:db8:::1"_s << u"2001:db8::1"_s << false;
    QTest::newRow("nine groups") << u"1:2:3:4:5:6:7:8:9"_s << u"1:2:3:4:5:6:7:8"_s << false;
    QTest::newRow("NUL inside") << u"1.2.3.4\u0000"_s << u"1.2.3.4"_s << false;
    // The first character is the full-width digit one. It is a digit to Unicode, but only ASCII
    // digits are accepted in an address.
    QTest::newRow("full-width digit") << u"\uff11.2.3.4"_s << u"1.2.3.4"_s << false;
    QTest::newRow("tab before it") << u"\t1.2.3.4"_s << u"1.2.3.4"_s << false;
}

void TestBlacklists::entriesThatNameNoAddress()
{
    QFETCH(QString, entry);
    QFETCH(QString, remote);
    QFETCH(bool, understood);
    Blacklist list;
    // The blank and the empty entry come along to show that they aren't counted as failed
    // attempts: the count depends on the first entry alone. They still take up places, so the size
    // stays 3.
    list.setEntries({entry, u"  "_s, QString()});
    QCOMPARE(list.notUnderstoodCount(), understood ? 0 : 1);
    QCOMPARE(list.positionsOf(address(remote)),
             understood ? QList<qsizetype>{0} : QList<qsizetype>());
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.entry(0), entry);
}

// Nothing has been loaded and the folder holds no list files, yet Spyware starts as "Loaded" with
// a count of 0. Status and count are independent captions.
void TestBlacklists::startUpCaptions()
{
    TempProgramFolder folder;
    BlacklistSet set(folder.path());
    QCOMPARE(countCaptions(set),
             (QStringList{u"0 (Spyware) "_s, u"0 (Banks/Corporations) "_s, u"0 (Microsoft) "_s}));
    QCOMPARE(statuses(set), (QStringList{u"Unloaded"_s, u"Loaded"_s, u"Unloaded"_s}));
}

void TestBlacklists::loadReplacesTheListAndCountsEveryLine()
{
    TempProgramFolder folder;
    // Four entries: two addresses, an empty line and a line with a single blank. The count caption
    // includes lines that name no address.
    folder.write(u"Blacklistmicrosoft.txt"_s, "1.1.1.1\r\n\r\n2.2.2.2\r\n \r\n");
    BlacklistSet set(folder.path());
    QSignalSpy changed(&set, &BlacklistSet::captionsChanged);

    // An empty string means success. The second load must replace the first; if it appended, the
    // count would be 8 instead of 4.
    QCOMPARE(set.loadBlacklist(BlacklistCategory::Microsoft), QString());
    QCOMPARE(set.loadBlacklist(BlacklistCategory::Microsoft), QString());
    QCOMPARE(set.list(BlacklistCategory::Microsoft).entries(),
             (QStringList{u"1.1.1.1"_s, QString(), u"2.2.2.2"_s, u" "_s}));
    QCOMPARE(set.countCaption(BlacklistCategory::Microsoft), u"4 (Microsoft) "_s);
    QCOMPARE(set.listStatus(BlacklistCategory::Microsoft), u"Loaded"_s);
    QVERIFY(!changed.isEmpty());
}

// All three lists are loaded first with two entries each, so an unload that reached a neighbouring
// list would change its caption or its size.
void TestBlacklists::unloadTouchesOneList()
{
    TempProgramFolder folder;
    for (const char *name :
         {"Blacklistmicrosoft.txt", "Blacklistspyware.txt", "CorporationBankBlacklist.txt"})
        folder.write(QString::fromLatin1(name), "9.9.9.9\r\n8.8.8.8\r\n");
    BlacklistSet set(folder.path());
    for (const BlacklistCategory category : brindle::kAllBlacklists)
        set.loadBlacklist(category);

    set.unloadBlacklist(BlacklistCategory::Spyware);
    QCOMPARE(countCaptions(set),
             (QStringList{u"0 (Spyware) "_s, u"2 (Banks/Corporations) "_s, u"2 (Microsoft) "_s}));
    QCOMPARE(statuses(set), (QStringList{u"Loaded"_s, u"Unloaded"_s, u"Loaded"_s}));
    QCOMPARE(set.list(BlacklistCategory::Microsoft).size(), 2);
    QCOMPARE(set.list(BlacklistCategory::BanksCorporations).size(), 2);
}

// Only Spyware was loaded. Unloading all must succeed for the two lists that never were, and
// leaves all three with the same captions.
void TestBlacklists::unloadAllClearsEverything()
{
    TempProgramFolder folder;
    folder.write(u"Blacklistspyware.txt"_s, "9.9.9.9\r\n");
    BlacklistSet set(folder.path());
    set.loadBlacklist(BlacklistCategory::Spyware);
    set.unloadAllBlacklists();
    QCOMPARE(countCaptions(set),
             (QStringList{u"0 (Spyware) "_s, u"0 (Banks/Corporations) "_s, u"0 (Microsoft) "_s}));
    QCOMPARE(statuses(set), (QStringList{u"Unloaded"_s, u"Unloaded"_s, u"Unloaded"_s}));
    for (const BlacklistCategory category : brindle::kAllBlacklists)
        QCOMPARE(set.list(category).size(), 0);
}

// emptyList() removes the entries but leaves both captions as they were: the count still says 3
// while the list has 0 entries. The count catches up when showBlacklistCounts() is called. The
// third entry has no line end and counts all the same.
void TestBlacklists::emptyListLeavesTheCaptions()
{
    TempProgramFolder folder;
    folder.write(u"Blacklistmicrosoft.txt"_s, "9.9.9.9\r\n8.8.8.8\r\n7.7.7.7");
    BlacklistSet set(folder.path());
    set.loadBlacklist(BlacklistCategory::Microsoft);
    set.emptyList(BlacklistCategory::Microsoft);
    QCOMPARE(set.list(BlacklistCategory::Microsoft).size(), 0);
    QCOMPARE(set.countCaption(BlacklistCategory::Microsoft), u"3 (Microsoft) "_s);
    QCOMPARE(set.listStatus(BlacklistCategory::Microsoft), u"Loaded"_s);
    set.showBlacklistCounts();
    QCOMPARE(set.countCaption(BlacklistCategory::Microsoft), u"0 (Microsoft) "_s);
}

void TestBlacklists::unreadableFiles_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("a folder of that name") << u"folder"_s;
    QTest::newRow("unreadable") << u"unreadable"_s;
}

// The three cases differ only in what is put in the folder; for "missing" nothing is. Each must
// end alike: a reason is returned, the list is empty, and the status is "Unloaded" although
// Spyware starts out as "Loaded".
void TestBlacklists::unreadableFiles()
{
    QFETCH(QString, setUp);
    TempProgramFolder folder;
    const QString name = u"Blacklistspyware.txt"_s;
    if (setUp == u"folder")
        folder.makeFolder(name);
    if (setUp == u"unreadable") {
        folder.write(name, "1.2.3.4\r\n");
        // Removing all permissions doesn't stop a process with root's rights from reading the
        // file. The test therefore tries to open it first and skips if that works, since the load
        // would then succeed.
        QFile::setPermissions(folder.filePath(name), QFile::Permissions());
        if (QFile file(folder.filePath(name)); file.open(QIODevice::ReadOnly))
            QSKIP("running with the right to read any file (root): no unreadable file to test");
    }
    BlacklistSet set(folder.path());
    QSignalSpy changed(&set, &BlacklistSet::captionsChanged);
    const QString problem = set.loadBlacklist(BlacklistCategory::Spyware);
    QVERIFY2(!problem.isEmpty(), "a file that cannot be read says why");
    QCOMPARE(set.list(BlacklistCategory::Spyware).size(), 0);
    QCOMPARE(set.countCaption(BlacklistCategory::Spyware), u"0 (Spyware) "_s);
    QCOMPARE(set.listStatus(BlacklistCategory::Spyware), u"Unloaded"_s);
    QVERIFY(!changed.isEmpty());
}

void TestBlacklists::largeAndOddFilesLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QByteArray million;
    million.reserve(16 * 1000 * 1000);
    for (int i = 0; i < 1000000; ++i)
        million += QByteArray::number(10 + i / 65536) + '.' + QByteArray::number(i / 256 % 256) +
                   '.' + QByteArray::number(i % 256) + ".1\r\n";
    QTest::newRow("1,000,000 lines: the count is wider than 16 bits") << million << 1000000;
    // Without a CR the 10,000 digits form a single entry. It counts as one even though it names no
    // address.
    QTest::newRow("one line of 10,000 characters") << QByteArray(10000, '7') << 1;
    // The multiplier and 251 have no common factor, so the bytes go through all values from 0 to
    // 250, including NUL, LF and CR. The expected count comes from the parser itself: the row
    // checks that writing, loading and counting agree with it, not that the number is right.
    QByteArray binary(1024 * 1024, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(qint64(i) * 7919 % 251); // 64 bits: i * 7919 passes INT_MAX
    QTest::newRow("1 MB of binary bytes") << binary << int(BlacklistFile::parse(binary).size());
    QTest::newRow("only line feeds") << QByteArray(100000, '\n') << 1;
}

// The number is compared as plain digits, so the caption for the largest file must start with
// "1000000", without separators.
void TestBlacklists::largeAndOddFilesLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    TempProgramFolder folder;
    folder.write(u"CorporationBankBlacklist.txt"_s, bytes);
    BlacklistSet set(folder.path());
    QCOMPARE(set.loadBlacklist(BlacklistCategory::BanksCorporations), QString());
    QCOMPARE(set.list(BlacklistCategory::BanksCorporations).size(), count);
    QCOMPARE(set.countCaption(BlacklistCategory::BanksCorporations),
             QString::number(count) + u" (Banks/Corporations) "_s);
}

// The spans the privileged helper is sent, one "first last" text each.
QStringList spanTexts(const brindle::AddressSpanSet &set)
{
    QStringList texts;
    for (const auto &span : set.spans())
        texts.append(QString::fromStdString(span.first.text() + ' ' + span.last.text()));
    return texts;
}

// Spans are the union of all loaded lists: duplicates and nested ranges disappear, adjoining
// ranges merge, and the order is by address whatever the order in the files. Two empty files give
// no spans at all.
void TestBlacklists::addressSpansAreWhatTheListsHold_data()
{
    QTest::addColumn<QByteArray>("spyware");
    QTest::addColumn<QByteArray>("banks");
    QTest::addColumn<QStringList>("spans");
    QTest::newRow("nothing loaded") << ""_ba
                                    << ""_ba << QStringList();
    QTest::newRow("entries that name no address") << "example.org\r\n\r\n# comment\r\n"_ba
                                                  << ""_ba << QStringList();
    QTest::newRow("one address, written twice and with blanks")
        << "192.0.2.1\r\n 192.0.2.1 \r\n"_ba
        << ""_ba << QStringList{u"192.0.2.1 192.0.2.1"_s};
    QTest::newRow("a block and an address inside it")
        << "192.0.2.0/24\r\n192.0.2.77\r\n"_ba
        << ""_ba << QStringList{u"192.0.2.0 192.0.2.255"_s};
    QTest::newRow("neighbours merge, in address order")
        << "192.0.2.2\r\n192.0.2.0/31\r\n10.0.0.1\r\n"_ba
        << ""_ba << QStringList{u"10.0.0.1 10.0.0.1"_s, u"192.0.2.0 192.0.2.2"_s};
    // The mapped entry is written back in its IPv4 form. It sorts before 2001:db8:: because IPv4
    // addresses have an upper half of zero.
    QTest::newRow("two lists, both families")
        << "2001:db8::/32\r\n"_ba
        << "::ffff:198.51.100.7\r\n"_ba
        << QStringList{u"198.51.100.7 198.51.100.7"_s,
                       u"2001:db8:: 2001:db8:ffff:ffff:ffff:ffff:ffff:ffff"_s};
    // The highest address has no successor: adding one to it wraps round to ::. Merging must cope
    // with a span that ends there, and with further entries inside it.
    QTest::newRow("everything, up to the last address")
        << "::/0\r\n::1\r\nffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff\r\n"_ba
        << ""_ba << QStringList{u":: ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"_s};
}

void TestBlacklists::addressSpansAreWhatTheListsHold()
{
    QFETCH(QByteArray, spyware);
    QFETCH(QByteArray, banks);
    QFETCH(QStringList, spans);
    TempProgramFolder folder;
    folder.write(u"Blacklistspyware.txt"_s, spyware);
    folder.write(u"CorporationBankBlacklist.txt"_s, banks);
    BlacklistSet set(folder.path());
    set.loadBlacklist(BlacklistCategory::Spyware);
    set.loadBlacklist(BlacklistCategory::BanksCorporations);
    QCOMPARE(spanTexts(set.addressSpans()), spans);
    // Both ends belong to a span, so contains() must accept the first and the last address; for a
    // single address they are the same.
    for (const auto &span : set.addressSpans().spans()) {
        QVERIFY(set.addressSpans().contains(span.first));
        QVERIFY(set.addressSpans().contains(span.last));
    }
}

// The spans must follow each way a list can change: loading, emptying, loading again, unloading
// one and unloading all. Spans left over from an earlier state would fail the next check.
void TestBlacklists::addressSpansFollowEveryChange()
{
    TempProgramFolder folder;
    folder.write(u"Blacklistspyware.txt"_s, "192.0.2.1\r\n"_ba);
    folder.write(u"Blacklistmicrosoft.txt"_s, "198.51.100.1\r\n"_ba);
    BlacklistSet set(folder.path());
    set.loadBlacklist(BlacklistCategory::Spyware);
    set.loadBlacklist(BlacklistCategory::Microsoft);
    QCOMPARE(set.addressSpans().size(), 2u);
    // Unlike the captions, the spans change at once when a list is emptied.
    set.emptyList(BlacklistCategory::Microsoft);
    QCOMPARE(spanTexts(set.addressSpans()), QStringList{u"192.0.2.1 192.0.2.1"_s});
    // The file changes on disk while its list is loaded. Loading again must read the new contents
    // and drop the old address, which the contains() check below confirms.
    folder.write(u"Blacklistspyware.txt"_s, "192.0.2.9\r\n"_ba);
    set.loadBlacklist(BlacklistCategory::Spyware);
    QCOMPARE(spanTexts(set.addressSpans()), QStringList{u"192.0.2.9 192.0.2.9"_s});
    QVERIFY(!set.addressSpans().contains(*brindle::IpAddress::parseIpv4("192.0.2.1")));
    set.unloadBlacklist(BlacklistCategory::Spyware);
    QVERIFY(set.addressSpans().empty());
    // Loaded once more so that unloading all has something to remove; otherwise the last check
    // would pass on a set that was already empty.
    set.loadBlacklist(BlacklistCategory::Spyware);
    set.unloadAllBlacklists();
    QVERIFY(set.addressSpans().empty());
}

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestBlacklists)
#include "tst_blacklists.moc"
