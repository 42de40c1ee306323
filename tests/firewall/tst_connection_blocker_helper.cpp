/*
 * Checks how ConnectionBlocker ends blacklisted connections through a separate helper process when
 * the program itself lacks the right. A shell launcher takes the place of pkexec: in some tests it
 * runs the real helper against real loopback connections, in others it plays a helper that
 * refuses, dies or greets with another version. A test loads a list, polls, and waits for
 * pollFinished, since the helper answers later than poll() returns; the box lines and the noted
 * process ids then show what happened. Tests that need the real helper to end a connection are
 * skipped without CAP_NET_ADMIN.
 */
#include "blocker_parts.h"
#include "fake_tcp_table.h"
#include "firewall/firewall_helper_protocol.h"
#include "platform/linux/netlink_tcp_table.h"
#include "support/event_deadline.h"
#include "support/loopback_connection.h"
#include "support/private_network.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>

#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using brindle::BlacklistCategory;
using brindle::ConnectionBlocker;
using brindle::FirewallHelperCommand;
using brindle::NetlinkTcpTable;
using brindle::TcpRow;
using brindle::TcpTable;
using brindle::test::BlockerParts;
using brindle::test::FakeTcpTable;
using brindle::test::LoopbackConnection;

namespace {

const QString kHelper = QStringLiteral(BRINDLE_FIREWALL_HELPER);
// exec puts the helper in the shell's place, so it keeps the process id the launcher has noted.
// The test that looks the helper up under /proc depends on this.
const QString kPassThrough = uR"(exec "$1")"_s;
// A stand-in helper's first words: the greeting, then the list of spans read
// and acknowledged.
const QString kGreetAndHoldList =
    uR"(echo 'READY brindle-firewall-helper 3'; read list; n=${list#LIST }; i=0; )"
    uR"(while [ $i -lt $n ]; do read span; i=$((i+1)); done; echo "HELD $n"; )"_s;

// The kernel's real table, with the direct path of a program that lacks
// CAP_NET_ADMIN: every deletion it is asked for is not permitted.
class UnprivilegedTable final : public TcpTable {
public:
    Read read() override { return NetlinkTcpTable().read(); }
    // Counts the calls, so that a test can show that the program's own path was tried as well as
    // the helper.
    Deletion deleteRow(const TcpRow &) override
    {
        ++directAttempts;
        return {Deletion::Outcome::NotPermitted, u"Operation not permitted"_s};
    }
    bool mayDeleteRows() const override { return false; }

    int directAttempts = 0;
};

// A blocker whose helper is started by a shell launcher standing in for
// pkexec: it notes its process id in a file, then runs the launcher's body
// with the helper's path as $1.
struct HelpedFirewall : BlockerParts {
    // The blocker is made in the body because its command has to be put together first. The table
    // is the caller's and has to outlive this object.
    HelpedFirewall(TcpTable &table, const QString &launcherBody, const QString &helper = kHelper,
                   const QString &shell = u"/bin/sh"_s)
    {
        // $$ is the shell's own process id, and >> adds a line for each launch. The single quotes
        // keep a folder name with blanks in one piece.
        const QString script =
            u"echo $$ >> '"_s + folder.filePath(u"launches"_s) + u"'; "_s + launcherBody;
        // With sh -c, the word after the script becomes $0 and the next one $1. "launcher" fills
        // $0, so the helper's path, which follows these words, arrives as $1.
        const FirewallHelperCommand command{helper, {shell, u"-c"_s, script, u"launcher"_s}};
        blocker = std::make_unique<ConnectionBlocker>(services(table, false, command));
        narrate(*blocker);
    }

    // Just replaces the file. The blocker goes on with the list it holds until the next
    // loadBlacklist() or turnBlockerOn().
    void writeSpywareList(const QByteArray &bytes)
    {
        folder.write(u"Blacklistspyware.txt"_s, bytes);
    }
    // One poll, waited for until the helper has answered.
    bool poll()
    {
        // The spy has to exist before poll() is called: with nothing to ask of a helper the signal
        // can come before poll() returns. For the same reason isEmpty() is looked at first, as
        // wait() would wait for a further signal.
        QSignalSpy finished(blocker.get(), &ConnectionBlocker::pollFinished);
        blocker->poll();
        return !finished.isEmpty() || finished.wait(brindle::test::deadlineMs());
    }
    // One process id for each launch, oldest first. The number of lines is the number of times a
    // user would have been asked for the password; it is empty when nothing was launched.
    QStringList launcherProcessIds() const
    {
        return QString::fromLatin1(folder.read(u"launches"_s)).split(u'\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<ConnectionBlocker> blocker;
};

// What a link of /proc holds, as written ("socket:[1234]", "pipe:[5678]").
QByteArray linkTarget(const QString &path)
{
    char target[256];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    // readlink() writes no closing zero, so the length has to come from its result. A link that
    // cannot be read, for instance because the process is gone, gives an empty array.
    return size < 0 ? QByteArray() : QByteArray(target, size);
}

// The box line for a connection that nobody could end. It names the entry as the list holds it, so
// for a range it shows the range and not the address.
QString refusal(const QString &entry)
{
    return entry + u" could not be Disconnected: this program lacks the right to end "
                   "connections (run it with CAP_NET_ADMIN)\r\n"_s;
}

// A macro and not a function, because QSKIP returns from the function it stands in and has to
// leave the test itself. The right of the test process is what counts: the launcher is a plain
// shell, so the helper gets no more than the test has.
#define SKIP_UNLESS_THE_HELPER_MAY_END_CONNECTIONS()                                               \
    if (!NetlinkTcpTable().mayDeleteRows())                                                        \
    QSKIP("the helper needs CAP_NET_ADMIN: run the test as root, as pkexec runs the helper")

// The line that tells why the helper cannot be used. It starts with a break because the turned-on
// line before it has none at its end.
QString notice(const QString &reason)
{
    return u"\r\nBlacklisted connections cannot be disconnected: "_s + reason +
           u". Click Firewall to try again.\r\n"_s;
}

} // namespace

// Qt Test runs initTestCase() once before the other slots. It has to come first, because a socket
// belongs to the network namespace its process was in when it was opened. What it finds out is the
// only state the tests share.
class TestConnectionBlockerHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void helperEndsWhatTheProgramMayNot();
    void helperEndsIpv6AndRangesOnLoopback();
    void programWithTheRightNeedsNoHelper();
    void helperThatCannotServeIsToldOnce_data();
    void helperThatCannotServeIsToldOnce();
    void helperStoppingMidwayKeepsWhatItEnded();
    void pollsWaitWhileThePasswordIsAsked();
    void olderHelperIsNotUsed_data();
    void olderHelperIsNotUsed();
    void helperFollowsTheLoadedLists();
    void helperIsSpokenToOverASocketPairAndEndsWithTheProgram();
    void listsBeyondTheHelpersBoundAreNotHandedOver();

private:
    // Why the test runs in the machine's own network namespace; empty when
    // it runs in one of its own.
    QString m_sharedNetwork;
};

// enter() returns the reason when no private namespace could be had. That is not a failure: the
// run goes on in the machine's own namespace, and the test that might end foreign connections
// there checks m_sharedNetwork itself.
void TestConnectionBlockerHelper::initTestCase()
{
    m_sharedNetwork = brindle::test::PrivateNetwork::enter();
    if (!m_sharedNetwork.isEmpty())
        qInfo("in the machine's own network namespace: %s", qPrintable(m_sharedNetwork));
}

// The whole path with the real helper: the program's own deletions are not permitted, so the
// helper has to end the two listed connections, one of them IPv4 over an IPv6 socket, and leave
// the third alone.
void TestConnectionBlockerHelper::helperEndsWhatTheProgramMayNot()
{
    SKIP_UNLESS_THE_HELPER_MAY_END_CONNECTIONS();
    UnprivilegedTable table;
    HelpedFirewall fw(table, kPassThrough);
    fw.writeSpywareList("127.0.0.7\r\n127.0.0.9\r\n");
    LoopbackConnection blacklisted(u"127.0.0.7"_s, false);
    LoopbackConnection other(u"127.0.0.8"_s, false);
    LoopbackConnection blacklistedOverIpv6(u"127.0.0.9"_s, true);
    for (const LoopbackConnection *connection : {&blacklisted, &other, &blacklistedOverIpv6})
        QVERIFY2(connection->isOpen(), qPrintable(connection->error()));

    fw.blocker->turnBlockerOn();
    QVERIFY(fw.poll());
    QVERIFY2(blacklisted.serverSeesReset(), "the helper reset the blacklisted connection");
    QVERIFY2(blacklistedOverIpv6.serverSeesReset(), "and the IPv4-mapped one");
    // Being open is not enough: data still has to pass after the helper has done its work on the
    // others.
    QVERIFY(other.carriesData());
    QVERIFY(table.directAttempts > 0);
    const QString at = u" has been Disconnected at 12/08/2008 09:30:00\r\n"_s;
    QCOMPARE(fw.boxLines(), u"\r\nFirewall is turned ON127.0.0.7"_s + at + u"127.0.0.9"_s + at);

    // The same helper serves the next poll: no second password.
    LoopbackConnection later(u"127.0.0.7"_s, false);
    QVERIFY2(later.isOpen(), qPrintable(later.error()));
    QVERIFY(fw.poll());
    QVERIFY(later.serverSeesReset());
    QCOMPARE(fw.launcherProcessIds().size(), 1);
}

void TestConnectionBlockerHelper::helperEndsIpv6AndRangesOnLoopback()
{
    // The list ends every connection to ::1: only in a namespace of the
    // test's own. 127.0.0.4/30 holds 127.0.0.7 but not the clients' 127.0.0.1.
    BRINDLE_REQUIRE_PRIVATE_NETWORK(m_sharedNetwork);
    SKIP_UNLESS_THE_HELPER_MAY_END_CONNECTIONS();
    UnprivilegedTable table;
    HelpedFirewall fw(table, kPassThrough);
    fw.writeSpywareList("::1/128\r\n127.0.0.4/30\r\n");
    LoopbackConnection ipv6(u"::1"_s, true);
    LoopbackConnection inRange(u"127.0.0.7"_s, true);
    LoopbackConnection other(u"127.0.0.8"_s, false);
    for (const LoopbackConnection *connection : {&ipv6, &inRange, &other})
        QVERIFY2(connection->isOpen(), qPrintable(connection->error()));

    // Loading a list is enough for a poll to end connections; the blocker is not turned on in this
    // test.
    fw.blocker->loadBlacklist(BlacklistCategory::Spyware);
    QVERIFY(fw.poll());
    // No reset is asked for here: both ends match ::1, so the server's own end may be the one the
    // helper ends.
    QVERIFY2(ipv6.serverSeesItEnded(), "the helper ended the IPv6 connection");
    QVERIFY2(inRange.serverSeesReset(), "and the IPv4-mapped one inside the range");
    QVERIFY2(other.carriesData(), "the connection outside every entry goes on");
    QVERIFY(table.directAttempts > 0);
    QCOMPARE(fw.launcherProcessIds().size(), 1);
    const QString at = u" has been Disconnected at 12/08/2008 09:30:00\r\n"_s;
    // Both ends of the connection have ::1 at their remote end. Ending one
    // resets the other, which may then be gone by the time it is asked for.
    const qsizetype ipv6Lines = fw.boxLines().count(u"::1/128"_s + at);
    QVERIFY2(ipv6Lines == 1 || ipv6Lines == 2, qPrintable(fw.boxLines()));
    QVERIFY2(fw.boxLines().contains(u"127.0.0.4/30"_s + at), qPrintable(fw.boxLines()));
    // The end that vanished before its turn must not be reported as a failure.
    QVERIFY2(!fw.boxLines().contains(u"could not"_s), qPrintable(fw.boxLines()));
}

// The fake table carries out deletions here. The launcher would be able to run the helper, so the
// empty list of launches shows that the blocker did not turn to it.
void TestConnectionBlockerHelper::programWithTheRightNeedsNoHelper()
{
    FakeTcpTable table;
    table.rows = {FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 9), 80)};
    HelpedFirewall fw(table, kPassThrough);
    fw.writeSpywareList("203.0.113.9\r\n");
    fw.blocker->turnBlockerOn();
    QVERIFY(fw.poll());
    QVERIFY(table.rows.isEmpty());
    QVERIFY(
        fw.boxLines().endsWith(u"203.0.113.9 has been Disconnected at 12/08/2008 09:30:00\r\n"_s));
    QVERIFY(fw.launcherProcessIds().isEmpty());
}

// launchesPerTry is how many process ids one try leaves in the launcher's file. It is 0 where the
// shell does not get to run, and 1 where it runs and then fails in some way.
void TestConnectionBlockerHelper::helperThatCannotServeIsToldOnce_data()
{
    QTest::addColumn<QString>("launcherBody");
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("launchesPerTry");
    const QString sh = u"/bin/sh"_s;
    // pkexec's answers when the user dismisses the dialog, and when the user
    // may not run the helper or no agent can ask.
    QTest::newRow("password not given")
        << u"exit 126"_s << kHelper << sh << u"the administrator's password was not given"_s << 1;
    // Standard error holds several lines here; just the first of them goes into the reason.
    QTest::newRow("not authorized")
        << u"printf 'Error executing command as another user: Not authorized\\n\\nThis incident "
           "has been reported.\\n' >&2; exit 127"_s
        << kHelper << sh
        << u"the helper was not allowed to run (Error executing command as another user: Not "
           "authorized)"_s
        << 1;
    // The launcher itself would work and note its id, so 0 launches means the missing helper is
    // noticed before anything is started.
    QTest::newRow("helper missing")
        << kPassThrough << u"/nonexistent/brindle-firewall-helper"_s << sh
        << u"the helper /nonexistent/brindle-firewall-helper is missing"_s << 0;
    QTest::newRow("stops before it is ready") << u"echo 'cannot run' >&2; exit 3"_s << kHelper << sh
                                              << u"the helper stopped (cannot run)"_s << 1;
    // cat keeps the process alive and swallows what is sent, so it is the greeting that is turned
    // down and not an early exit.
    QTest::newRow("speaks another protocol")
        << u"echo hello; exec cat > /dev/null"_s << kHelper << sh
        << u"the helper gave an answer this program does not understand"_s << 1;
    QTest::newRow("no pkexec") << kPassThrough << kHelper << u"/nonexistent/pkexec"_s
                               << u"/nonexistent/pkexec could not be started"_s << 0;
}

// A failed helper is given up until the user turns the blocker on again; the polls in between
// neither start it nor repeat the notice. Three polls after the first click give one notice and
// one refusal, and a second click gives one more notice.
void TestConnectionBlockerHelper::helperThatCannotServeIsToldOnce()
{
    QFETCH(QString, launcherBody);
    QFETCH(QString, helper);
    QFETCH(QString, shell);
    QFETCH(QString, reason);
    QFETCH(int, launchesPerTry);
    FakeTcpTable table;
    table.mayDelete = false;
    table.deletionAnswer = {TcpTable::Deletion::Outcome::NotPermitted,
                            u"Operation not permitted"_s};
    table.rows = {FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 9), 80)};
    HelpedFirewall fw(table, launcherBody, helper, shell);
    fw.writeSpywareList("203.0.113.9\r\n");

    fw.blocker->turnBlockerOn();
    for (int i = 0; i < 3; ++i)
        QVERIFY(fw.poll());
    // Said once, not at every poll; the connection is still reported.
    const QString once =
        u"\r\nFirewall is turned ON"_s + notice(reason) + refusal(u"203.0.113.9"_s);
    QCOMPARE(fw.boxLines(), once);
    QCOMPARE(fw.launcherProcessIds().size(), launchesPerTry);
    QCOMPARE(table.rows.size(), 1);

    // Clicking Firewall again tries the helper again, once.
    fw.blocker->turnBlockerOn();
    for (int i = 0; i < 2; ++i)
        QVERIFY(fw.poll());
    // The refusal is not written a second time: the connection has been there all along and was
    // already told. Only the notice belongs to the new try.
    QCOMPARE(fw.boxLines(), once + u"\r\nFirewall is turned ON"_s + notice(reason));
    QCOMPARE(fw.launcherProcessIds().size(), 2 * launchesPerTry);
}

void TestConnectionBlockerHelper::helperStoppingMidwayKeepsWhatItEnded()
{
    FakeTcpTable table;
    table.mayDelete = false;
    table.deletionAnswer = {TcpTable::Deletion::Outcome::NotPermitted,
                            u"Operation not permitted"_s};
    table.rows = {FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 9), 80, 50001),
                  FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 10), 80, 50002)};
    // A helper that ends the first connection, then dies.
    HelpedFirewall fw(table, kGreetAndHoldList + u"read request; echo ENDED; "
                                                 "echo 'killed' >&2; exit 137"_s);
    fw.writeSpywareList("203.0.113.9\r\n203.0.113.10\r\n");
    fw.blocker->turnBlockerOn();
    QVERIFY(fw.poll());
    // The failure is told when it happens; then the poll's lines, in order.
    QCOMPARE(fw.boxLines(), u"\r\nFirewall is turned ON"_s +
                                notice(u"the helper stopped (killed)"_s) +
                                u"203.0.113.9 has been Disconnected at 12/08/2008 09:30:00\r\n"_s +
                                refusal(u"203.0.113.10"_s));
}

void TestConnectionBlockerHelper::pollsWaitWhileThePasswordIsAsked()
{
    FakeTcpTable table;
    table.mayDelete = false;
    table.deletionAnswer = {TcpTable::Deletion::Outcome::NotPermitted,
                            u"Operation not permitted"_s};
    table.rows = {FakeTcpTable::connection(FakeTcpTable::address(203, 0, 113, 9), 80)};
    // Like pkexec with its dialog open: it reads nothing and says nothing.
    HelpedFirewall fw(table, u"exec cat > /dev/null"_s);
    fw.writeSpywareList("203.0.113.9\r\n");
    fw.blocker->turnBlockerOn();
    QSignalSpy finished(fw.blocker.get(), &ConnectionBlocker::pollFinished);
    fw.blocker->poll();
    // Waits until the launcher has started and noted its id, so that the count of reads taken next
    // belongs to a poll that is really waiting on the helper.
    BRINDLE_TRY_COMPARE(fw.launcherProcessIds().size(), 1);
    const int reads = table.reads;
    fw.blocker->poll();
    fw.blocker->poll();
    QCOMPARE(table.reads, reads); // skipped while the helper has not answered
    QVERIFY(finished.isEmpty());
    QCOMPARE(fw.boxLines(), u"\r\nFirewall is turned ON"_s);

    // Closing the program stops the launcher that still waits.
    const pid_t launcher = fw.launcherProcessIds().at(0).toInt();
    // The narrator is attached to the blocker, so it goes first.
    fw.narrator.reset();
    fw.blocker.reset();
    // Signal 0 sends nothing and only asks whether the process exists. Because of exec the noted
    // id is that of cat. The answer -1 means that it has ended and has also been collected, since
    // a zombie would still be found.
    QCOMPARE(::kill(launcher, 0), -1);
}

void TestConnectionBlockerHelper::olderHelperIsNotUsed_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("the first version, which knows no IPv6 requests") << 1;
    QTest::newRow("the second, which holds no lists and ends whatever it is asked to") << 2;
}

// A greeting with version 1 or 2 is treated like one that makes no sense; kGreetAndHoldList shows
// that 3 is the version accepted. cat keeps the process running, so the version alone is what the
// blocker objects to.
void TestConnectionBlockerHelper::olderHelperIsNotUsed()
{
    QFETCH(int, version);
    FakeTcpTable table;
    table.mayDelete = false;
    table.deletionAnswer = {TcpTable::Deletion::Outcome::NotPermitted,
                            u"Operation not permitted"_s};
    table.rows = {FakeTcpTable::connection(FakeTcpTable::ipv6("2001:db8::9"), 80)};
    HelpedFirewall fw(table, u"echo 'READY brindle-firewall-helper "_s + QString::number(version) +
                                 u"'; exec cat > /dev/null"_s);
    fw.writeSpywareList("2001:db8::/32\r\n");
    fw.blocker->turnBlockerOn();
    QVERIFY(fw.poll());
    QCOMPARE(fw.boxLines(),
             u"\r\nFirewall is turned ON"_s +
                 notice(u"the helper gave an answer this program does not understand"_s) +
                 refusal(u"2001:db8::/32"_s));
    QCOMPARE(table.rows.size(), 1);
}

void TestConnectionBlockerHelper::helperFollowsTheLoadedLists()
{
    // The helper ends only what the lists it was sent hold: a list changed
    // after its first batch is sent again before the next one.
    SKIP_UNLESS_THE_HELPER_MAY_END_CONNECTIONS();
    UnprivilegedTable table;
    HelpedFirewall fw(table, kPassThrough);
    fw.writeSpywareList("127.0.0.7\r\n");
    LoopbackConnection first(u"127.0.0.7"_s, false);
    QVERIFY2(first.isOpen(), qPrintable(first.error()));
    fw.blocker->turnBlockerOn();
    QVERIFY(fw.poll());
    QVERIFY(first.serverSeesReset());

    fw.writeSpywareList("127.0.0.9/32\r\n");
    // Needed besides the new file: the load is what changes the lists the blocker matches and
    // hands to the helper.
    fw.blocker->loadBlacklist(BlacklistCategory::Spyware);
    LoopbackConnection second(u"127.0.0.9"_s, false);
    QVERIFY2(second.isOpen(), qPrintable(second.error()));
    QVERIFY(fw.poll());
    QVERIFY2(second.serverSeesReset(), qPrintable(fw.boxLines()));
    // The /32 in the line shows that the match came from the new list, whose entry is written that
    // way.
    QVERIFY2(
        fw.boxLines().endsWith(u"127.0.0.9/32 has been Disconnected at 12/08/2008 09:30:00\r\n"_s),
        qPrintable(fw.boxLines()));
    // Still the first helper: a changed list is sent to the one that runs, without a new launch
    // and so without a second password.
    QCOMPARE(fw.launcherProcessIds().size(), 1);
}

void TestConnectionBlockerHelper::helperIsSpokenToOverASocketPairAndEndsWithTheProgram()
{
    // Over pipes any process of the user could write to the helper through
    // /proc/<program>/fd; a socket cannot be opened there.
    UnprivilegedTable table;
    HelpedFirewall fw(table, kPassThrough);
    fw.writeSpywareList("127.0.0.7\r\n");
    // Gives the poll a listed connection to ask the helper about.
    LoopbackConnection blacklisted(u"127.0.0.7"_s, false);
    QVERIFY2(blacklisted.isOpen(), qPrintable(blacklisted.error()));
    fw.blocker->turnBlockerOn();
    QVERIFY(fw.poll());
    QCOMPARE(fw.launcherProcessIds().size(), 1);
    const QString helper = u"/proc/"_s + fw.launcherProcessIds().at(0);
    const QByteArray input = linkTarget(helper + u"/fd/0"_s);
    QVERIFY2(input.startsWith("socket:"), input.constData());
    // The link text holds the socket's inode number, so equal texts mean that input and output are
    // one and the same socket.
    QCOMPARE(linkTarget(helper + u"/fd/1"_s), input);

    fw.narrator.reset();
    fw.blocker.reset();
    // Ending takes the helper a moment, hence the repeated check. The descriptor is looked for and
    // not the process's folder, because an ended process that has not been collected keeps its
    // folder but has no open descriptors.
    BRINDLE_TRY_VERIFY(!QFileInfo::exists(helper + u"/fd/0"_s));
}

void TestConnectionBlockerHelper::listsBeyondTheHelpersBoundAreNotHandedOver()
{
    // More separate ranges than the helper takes: nothing is handed over (no
    // password asked), and each connection is told once, with why.
    brindle::FirewallHelper helper(FirewallHelperCommand{kHelper, {u"/bin/sh"_s}});
    std::vector<brindle::AddressSpanSet::Span> spans;
    // Runs up to and including kMaxSpans, which makes one span too many. Each holds a single
    // address, 2001:db8:: plus 2i: ::0, ::2, ::4 and so on. The gaps of one address keep
    // neighbours from being joined into a longer span.
    for (std::uint64_t i = 0; i <= brindle::firewall_helper_protocol::kMaxSpans; ++i)
        spans.push_back({{0x20010db8ull << 32, 2 * i}, {0x20010db8ull << 32, 2 * i}});
    const auto blacklisted = brindle::AddressSpanSet::from(std::move(spans));
    // Makes sure that the set was not merged below the bound, in which case the rest would test
    // nothing.
    QVERIFY(blacklisted.size() > brindle::firewall_helper_protocol::kMaxSpans);
    QList<QList<TcpTable::Deletion>> answers;
    // Connected before end() is called, because the answer comes during that call; the size check
    // below waits for nothing.
    QObject::connect(&helper, &brindle::FirewallHelper::answered, &helper,
                     [&answers](const QList<TcpTable::Deletion> &batch) { answers.append(batch); });
    QSignalSpy failed(&helper, &brindle::FirewallHelper::failed);
    // This address is in the set, as the span for i = 1, so the refusal is due to the size of the
    // set and not to a row outside it.
    const TcpRow row = FakeTcpTable::connection(FakeTcpTable::ipv6("2001:db8::2"), 80);
    // The same row twice: the batch of answers has to hold one for each row asked, even when they
    // are alike.
    helper.end({row, row}, blacklisted);
    QCOMPARE(answers.size(), 1);
    const QList<TcpTable::Deletion> &deletions = answers.at(0);
    QCOMPARE(deletions.size(), 2);
    for (const TcpTable::Deletion &deletion : deletions) {
        QCOMPARE(int(deletion.outcome), int(TcpTable::Deletion::Outcome::Refused));
        QCOMPARE(deletion.reason, u"the loaded blacklists name more separate ranges than the "
                                  "helper holds (at most 1048576)"_s);
    }
    // Too long a list is no failure of the helper. It stays available, so that a later call with
    // fewer ranges can still use it.
    QVERIFY(failed.isEmpty());
    QVERIFY(helper.available());
}

QTEST_GUILESS_MAIN(TestConnectionBlockerHelper)
#include "tst_connection_blocker_helper.moc"
