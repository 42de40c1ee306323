/*
 * Tests the netlink TCP table, and the connection blocker on top of it, against the running kernel
 * with real loopback connections. initTestCase() first tries to move the process into a network
 * namespace of its own and keeps the outcome for the test that needs one. The tests then open
 * connections, read the kernel's table, pick out their own rows by address and ports, and check
 * what each end sees after a deletion. The blocker tests go the whole way instead: they write a
 * blacklist, load it, poll, and wait for the poll to finish. Tests that end connections are
 * skipped when the process lacks CAP_NET_ADMIN.
 */
#include "blocker_parts.h"
#include "firewall/connection_table_read.h"
#include "firewall/firewall_texts.h"
#include "platform/linux/netlink_tcp_table.h"
#include "support/event_deadline.h"
#include "support/loopback_connection.h"
#include "support/private_network.h"

#include <QSignalSpy>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using brindle::BlacklistCategory;
using brindle::NetlinkTcpTable;
using brindle::TcpRow;
using brindle::TcpSocketId;
using brindle::TcpTable;
using brindle::firewall_texts::addressText;
using brindle::test::LoopbackConnection;

namespace {

// The row of this process's client end: remote address and both ports.
const TcpRow *findRow(const QList<TcpRow> &rows, const QString &remote, quint16 remotePort,
                      quint16 localPort)
{
    // Both ports are compared because other connections may share the remote address. The result
    // points into rows, so the list must outlive it and stay unchanged; it is null when no row
    // matches.
    for (const TcpRow &row : rows) {
        if (addressText(row.socket.remoteAddress) == remote &&
            row.socket.remotePort == remotePort && row.socket.localPort == localPort)
            return &row;
    }
    return nullptr;
}

// Runs work on a thread of its own whose effective capabilities lack
// CAP_NET_ADMIN (capabilities belong to a thread on Linux).
template <typename Work> void withoutNetAdmin(Work work)
{
    // The thread is joined before the function returns, which keeps the reference to work valid.
    // The reduced capabilities end with the thread, so later tests keep theirs.
    std::thread([&work] {
        // Pid 0 means the calling thread. Version 3 of the interface spreads the capability bits
        // over two 32-bit structs, hence the array below.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        ::syscall(SYS_capget, &header, data);
        // Clears one bit in the set just read, so the other capabilities stay as they were.
        // CAP_NET_ADMIN is number 12, which gives struct 0 and mask 1 << 12.
        data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective &= ~CAP_TO_MASK(CAP_NET_ADMIN);
        ::syscall(SYS_capset, &header, data);
        work();
    }).join();
}

// A macro and not a function, because QSKIP returns from the function it stands in and must leave
// the test itself.
#define SKIP_WITHOUT_NET_ADMIN()                                                                   \
    if (!NetlinkTcpTable().mayDeleteRows())                                                        \
    QSKIP("this process lacks CAP_NET_ADMIN, so the kernel refuses to end connections: run the "   \
          "test as root or with that capability to exercise SOCK_DESTROY")

} // namespace

class TestNetlinkTcpTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void readListsLoopbackConnections();
    void readListsIpv6LoopbackConnections();
    void blockerResetsOnlyBlacklistedConnections();
    void blockerEndsRangesAndIpv6OnLoopback();
    void deletingAClosedConnectionFindsItGone_data();
    void deletingAClosedConnectionFindsItGone();
    void withoutTheRightDeletionIsNotPermitted();

private:
    // Why the test runs in the machine's own network namespace; empty when
    // it runs in one of its own.
    QString m_sharedNetwork;
};

void TestNetlinkTcpTable::initTestCase()
{
    // Qt Test calls this before the first test. A socket stays in the namespace it was created in,
    // so the move has to come before any connection is opened.
    m_sharedNetwork = brindle::test::PrivateNetwork::enter();
    if (!m_sharedNetwork.isEmpty())
        qInfo("in the machine's own network namespace: %s", qPrintable(m_sharedNetwork));
}

void TestNetlinkTcpTable::readListsLoopbackConnections()
{
    LoopbackConnection v4(u"127.0.0.8"_s, false);
    LoopbackConnection v6(u"127.0.0.9"_s, true);
    QVERIFY2(v4.isOpen(), qPrintable(v4.error()));
    QVERIFY2(v6.isOpen(), qPrintable(v6.error()));

    const TcpTable::Read table = NetlinkTcpTable().read();
    QCOMPARE(table.status, TcpTable::Read::Status::Ok);

    const TcpRow *client = findRow(table.rows, u"127.0.0.8"_s, v4.serverPort(), v4.clientPort());
    QVERIFY(client);
    // The state is a plain quint32, and QCOMPARE wants both sides to have the same type, hence the
    // cast of the enumerator.
    QCOMPARE(client->state, quint32(TcpRow::Established));
    QCOMPARE(addressText(client->socket.localAddress), u"127.0.0.1"_s);
    QCOMPARE(client->socket.family, TcpSocketId::Family::Ipv4);
    QVERIFY(client->socket.cookie != 0);

    const TcpRow *mapped = findRow(table.rows, u"127.0.0.9"_s, v6.serverPort(), v6.clientPort());
    QVERIFY2(mapped, "an IPv6 socket with IPv4-mapped ends is an IPv4 connection");
    QCOMPARE(mapped->socket.family, TcpSocketId::Family::Ipv4MappedIpv6);

    // The listener has no remote end.
    const TcpRow *listener = findRow(table.rows, u"0.0.0.0"_s, 0, v4.serverPort());
    // Seen from the listener the server port is the local one, so it moves to the last argument of
    // findRow().
    QVERIFY(listener);
    QCOMPARE(listener->state, quint32(TcpRow::Listen));
    QVERIFY(!listener->hasRemoteEnd());
    QCOMPARE(addressText(listener->socket.localAddress), u"127.0.0.8"_s);
}

void TestNetlinkTcpTable::readListsIpv6LoopbackConnections()
{
    LoopbackConnection connection(u"::1"_s, true);
    // A connection that can't be opened skips the test here, since a machine may run without IPv6;
    // the IPv4 test above fails in that case.
    if (!connection.isOpen())
        QSKIP(
            qPrintable(u"no IPv6 loopback here (IPv6 is switched off?): "_s + connection.error()));

    NetlinkTcpTable kernel;
    const auto read = brindle::ConnectionTableRead::from(kernel, u"09:30:00"_s);
    QCOMPARE(read.table.status, TcpTable::Read::Status::Ok);
    const TcpRow *client =
        findRow(read.table.rows, u"::1"_s, connection.serverPort(), connection.clientPort());
    QVERIFY(client);
    QCOMPARE(client->socket.family, TcpSocketId::Family::Ipv6);
    QCOMPARE(client->state, quint32(TcpRow::Established));
    QCOMPARE(addressText(client->socket.localAddress), u"::1"_s);
    QVERIFY(client->socket.cookie != 0);
    // Both ends are listed, the server end towards the client's port.
    QVERIFY(findRow(read.table.rows, u"::1"_s, connection.clientPort(), connection.serverPort()));
    const TcpRow *listener = findRow(read.table.rows, u"::"_s, 0, connection.serverPort());
    QVERIFY(listener);
    QVERIFY(!listener->hasRemoteEnd());

    // The view shows the IPv6 address where an IPv4 address would stand.
    const QStringList viewLines = read.viewText.split(u"\r\n"_s);
    // The lines are compared whole. The client's row has the server as its remote end, so the
    // server's port closes the line.
    QVERIFY2(viewLines.contains(u"09:30:00 - ::1  -------- TCP Protocol"
                                "-----------------------------"_s +
                                QString::number(connection.serverPort())),
             qPrintable(read.viewText));
    QVERIFY(read.remoteList.contains(u"::1"_s));
    // The listener's row has the unspecified address as its remote end, which must not enter the
    // list of remote addresses.
    QVERIFY(!read.remoteList.contains(u"::"_s));
}

void TestNetlinkTcpTable::blockerResetsOnlyBlacklistedConnections()
{
    SKIP_WITHOUT_NET_ADMIN();
    brindle::test::BlockerParts parts;
    // The second entry begins with a space. It must still match, while the message further down
    // shows it with the space, as it was written.
    parts.writeList(u"Blacklistspyware.txt"_s, "127.0.0.7\r\n 127.0.0.9\r\n");
    NetlinkTcpTable table;
    // As the program runs it: the table is read on a worker thread.
    brindle::ConnectionBlocker blocker(parts.services(table, true));
    parts.narrate(blocker);

    LoopbackConnection blacklisted(u"127.0.0.7"_s, false);
    LoopbackConnection other(u"127.0.0.8"_s, false);
    LoopbackConnection blacklistedOverIpv6(u"127.0.0.9"_s, true);
    for (const LoopbackConnection *connection : {&blacklisted, &other, &blacklistedOverIpv6})
        QVERIFY2(connection->isOpen(), qPrintable(connection->error()));

    blocker.loadBlacklist(BlacklistCategory::Spyware);
    // The spy is set up before the poll so that the signal can't be missed.
    QSignalSpy finished(&blocker, &brindle::ConnectionBlocker::pollFinished);
    blocker.poll();
    QVERIFY(finished.wait(brindle::test::deadlineMs()));

    QVERIFY2(blacklisted.serverSeesReset(), "the peer of the blacklisted connection sees a reset");
    QVERIFY2(blacklistedOverIpv6.serverSeesReset(), "the IPv4-mapped connection is reset too");
    QVERIFY2(other.carriesData(), "the connection to an address on no list goes on");
    QVERIFY(blocker.remoteList().contains(u"127.0.0.8"_s));
    const QString text = parts.box.text();
    QVERIFY2(text.contains(u"127.0.0.7 has been Disconnected at 12/08/2008 09:30:00\r\n"_s),
             qPrintable(text));
    QVERIFY2(text.contains(u" 127.0.0.9 has been Disconnected at "_s), qPrintable(text));
    QVERIFY2(!text.contains(u"could not"_s), qPrintable(text));
    QVERIFY(parts.prompts.shown.isEmpty());
}

void TestNetlinkTcpTable::blockerEndsRangesAndIpv6OnLoopback()
{
    // A list entry of ::1 ends every connection to ::1: only in a namespace
    // that holds nothing but the test's own connections.
    BRINDLE_REQUIRE_PRIVATE_NETWORK(m_sharedNetwork);
    SKIP_WITHOUT_NET_ADMIN();
    brindle::test::BlockerParts parts;
    // 127.0.0.4 to 127.0.0.7, not the clients' 127.0.0.1; ::1 in full; one
    // address written in its IPv4-mapped IPv6 form.
    parts.writeList(u"Blacklistspyware.txt"_s,
                    "127.0.0.4/30\r\n0:0:0:0:0:0:0:1\r\n ::FFFF:127.0.0.9 \r\n");
    NetlinkTcpTable table;
    brindle::ConnectionBlocker blocker(parts.services(table, true));
    parts.narrate(blocker);

    LoopbackConnection inRange(u"127.0.0.7"_s, false);
    LoopbackConnection other(u"127.0.0.8"_s, false);
    LoopbackConnection ipv6(u"::1"_s, true);
    LoopbackConnection mapped(u"127.0.0.9"_s, true);
    for (const LoopbackConnection *connection : {&inRange, &other, &ipv6, &mapped})
        QVERIFY2(connection->isOpen(), qPrintable(connection->error()));

    blocker.loadBlacklist(BlacklistCategory::Spyware);
    QSignalSpy finished(&blocker, &brindle::ConnectionBlocker::pollFinished);
    blocker.poll();
    QVERIFY(finished.wait(brindle::test::deadlineMs(60000)));

    QVERIFY2(inRange.serverSeesReset(), "the connection inside the range is reset");
    // Asks only for an end, not for a reset: both rows of this connection match the entry, so the
    // server's own socket may be the one the blocker deletes.
    QVERIFY2(ipv6.serverSeesItEnded(), "the IPv6 connection is ended");
    QVERIFY2(mapped.serverSeesReset(), "the IPv4-mapped connection is reset");
    QVERIFY2(other.carriesData(), "the connection outside every entry goes on");
    QVERIFY(blocker.remoteList().contains(u"::1"_s));
    const QString text = parts.box.text();
    const QString at = u" has been Disconnected at 12/08/2008 09:30:00\r\n"_s;
    // The message names the list entry as written, not the address of the connection: the range
    // here, and further down the long form of ::1 and the spaces around the mapped address.
    QVERIFY2(text.contains(u"127.0.0.4/30"_s + at), qPrintable(text));
    // Both ends of the ::1 connection have ::1 at their remote end. Ending
    // one resets the other, which may then be gone by the time it is asked for.
    const qsizetype ipv6Lines = text.count(u"0:0:0:0:0:0:0:1"_s + at);
    QVERIFY2(ipv6Lines == 1 || ipv6Lines == 2, qPrintable(text));
    QVERIFY2(text.contains(u" ::FFFF:127.0.0.9 "_s + at), qPrintable(text));
    QVERIFY2(!text.contains(u"could not"_s), qPrintable(text));
    QVERIFY(parts.prompts.shown.isEmpty());
}

void TestNetlinkTcpTable::deletingAClosedConnectionFindsItGone_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("overIpv6");
    QTest::newRow("ipv4") << u"127.0.0.7"_s << false;
    // The same address as the row before, but reached through an IPv6 socket, so the kernel holds
    // the connection in IPv4-mapped form.
    QTest::newRow("ipv4-mapped") << u"127.0.0.7"_s << true;
    QTest::newRow("ipv6") << u"::1"_s << true;
}

void TestNetlinkTcpTable::deletingAClosedConnectionFindsItGone()
{
    QFETCH(QString, server);
    QFETCH(bool, overIpv6);
    SKIP_WITHOUT_NET_ADMIN();
    // Declared outside the block so that it outlives the connection and the same socket can be
    // asked for a second time.
    TcpRow row;
    {
        LoopbackConnection connection(server, overIpv6);
        QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
        const auto found = connection.clientRow(NetlinkTcpTable().read().rows);
        QVERIFY(found);
        row = *found;
        NetlinkTcpTable destroyer;
        QCOMPARE(destroyer.deleteRow(row).outcome, TcpTable::Deletion::Outcome::Deleted);
        // Checked while the connection object still exists, so the reset comes from the deletion
        // and not from the object closing its sockets.
        QVERIFY2(connection.serverSeesReset(), "the peer sees the connection reset");
    }
    // Asked again after the first deletion: that socket exists no more.
    QCOMPARE(NetlinkTcpTable().deleteRow(row).outcome, TcpTable::Deletion::Outcome::Gone);
}

void TestNetlinkTcpTable::withoutTheRightDeletionIsNotPermitted()
{
    // The process must hold the right to begin with; otherwise the refusal below would not show
    // that dropping it in the thread made the difference.
    SKIP_WITHOUT_NET_ADMIN();
    LoopbackConnection connection(u"127.0.0.7"_s, false);
    QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
    const TcpTable::Read table = NetlinkTcpTable().read();
    const TcpRow *row =
        findRow(table.rows, u"127.0.0.7"_s, connection.serverPort(), connection.clientPort());
    QVERIFY(row);

    // Starts as true, so the false expected below can only come from the thread. The checks stand
    // after the thread has ended because a failing QVERIFY inside the lambda would leave just the
    // lambda.
    bool mayDelete = true;
    TcpTable::Deletion deletion;
    withoutNetAdmin([&] {
        // Built inside the thread, after the capability is dropped, so that all it does happens
        // without the right.
        NetlinkTcpTable unprivileged;
        mayDelete = unprivileged.mayDeleteRows();
        deletion = unprivileged.deleteRow(*row);
    });
    QVERIFY(!mayDelete);
    QCOMPARE(deletion.outcome, TcpTable::Deletion::Outcome::NotPermitted);
    // A refused deletion must leave the connection working.
    QVERIFY(connection.carriesData());
}

// No widgets are needed, but a core application is: waiting for pollFinished runs an event loop.
QTEST_GUILESS_MAIN(TestNetlinkTcpTable)
#include "tst_netlink_tcp_table.moc"
