#include "blocker_parts.h"
#include "firewall/firewall_texts.h"
#include "loopback_connection.h"
#include "platform/linux/netlink_tcp_table.h"
#include "support/event_deadline.h"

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
using brindle::TcpTable;
using brindle::firewall_texts::addressText;
using brindle::firewall_texts::portNumber;
using brindle::test::LoopbackConnection;

namespace {

// The row of this process's client end: remote address and both ports.
const TcpRow *findRow(const QList<TcpRow> &rows, const QString &remote, quint16 remotePort,
                      quint16 localPort)
{
    for (const TcpRow &row : rows) {
        if (addressText(row.dwRemoteAddr) == remote && portNumber(row.dwRemotePort) == remotePort &&
            portNumber(row.dwLocalPort) == localPort)
            return &row;
    }
    return nullptr;
}

// Runs work on a thread of its own whose effective capabilities lack
// CAP_NET_ADMIN (capabilities belong to a thread on Linux).
template <typename Work> void withoutNetAdmin(Work work)
{
    std::thread([&work] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        ::syscall(SYS_capget, &header, data);
        data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective &= ~CAP_TO_MASK(CAP_NET_ADMIN);
        ::syscall(SYS_capset, &header, data);
        work();
    }).join();
}

#define SKIP_WITHOUT_NET_ADMIN()                                                                   \
    if (!NetlinkTcpTable().mayDeleteRows())                                                        \
    QSKIP("this process lacks CAP_NET_ADMIN, so the kernel refuses to end connections: run the "   \
          "test as root or with that capability to exercise SOCK_DESTROY")

} // namespace

class TestNetlinkTcpTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readListsLoopbackConnections();
    void blockerResetsOnlyBlacklistedConnections();
    void deletingAClosedConnectionFindsItGone();
    void withoutTheRightDeletionIsNotPermitted();
};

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
    QCOMPARE(client->dwState, quint32(TcpRow::Established));
    QCOMPARE(addressText(client->dwLocalAddr), u"127.0.0.1"_s);
    QVERIFY(!client->ipv4MappedIpv6);
    QVERIFY(client->cookie != 0);

    const TcpRow *mapped = findRow(table.rows, u"127.0.0.9"_s, v6.serverPort(), v6.clientPort());
    QVERIFY2(mapped, "an IPv6 socket with IPv4-mapped ends is an IPv4 connection");
    QVERIFY(mapped->ipv4MappedIpv6);

    // The listener has no remote end.
    const TcpRow *listener = findRow(table.rows, u"0.0.0.0"_s, 0, v4.serverPort());
    QVERIFY(listener);
    QCOMPARE(listener->dwState, quint32(TcpRow::Listen));
    QCOMPARE(addressText(listener->dwLocalAddr), u"127.0.0.8"_s);
}

void TestNetlinkTcpTable::blockerResetsOnlyBlacklistedConnections()
{
    SKIP_WITHOUT_NET_ADMIN();
    brindle::test::BlockerParts parts;
    parts.writeList(u"Blacklistspyware.txt"_s, "127.0.0.7\r\n 127.0.0.9\r\n");
    NetlinkTcpTable table;
    // As the program runs it: the table is read on a worker thread.
    brindle::ConnectionBlocker blocker(parts.services(table, true));

    LoopbackConnection blacklisted(u"127.0.0.7"_s, false);
    LoopbackConnection other(u"127.0.0.8"_s, false);
    LoopbackConnection blacklistedOverIpv6(u"127.0.0.9"_s, true);
    for (const LoopbackConnection *connection : {&blacklisted, &other, &blacklistedOverIpv6})
        QVERIFY2(connection->isOpen(), qPrintable(connection->error()));

    blocker.LoadBlacklist(BlacklistCategory::Spyware);
    QSignalSpy finished(&blocker, &brindle::ConnectionBlocker::pollFinished);
    blocker.BlockerPoll();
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

void TestNetlinkTcpTable::deletingAClosedConnectionFindsItGone()
{
    SKIP_WITHOUT_NET_ADMIN();
    TcpRow row;
    {
        LoopbackConnection connection(u"127.0.0.7"_s, false);
        QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
        const TcpTable::Read table = NetlinkTcpTable().read();
        const TcpRow *found =
            findRow(table.rows, u"127.0.0.7"_s, connection.serverPort(), connection.clientPort());
        QVERIFY(found);
        row = *found;
        NetlinkTcpTable destroyer;
        QCOMPARE(destroyer.deleteRow(row).outcome, TcpTable::Deletion::Outcome::Deleted);
    }
    // Asked again after the first deletion: that socket exists no more.
    QCOMPARE(NetlinkTcpTable().deleteRow(row).outcome, TcpTable::Deletion::Outcome::Gone);
}

void TestNetlinkTcpTable::withoutTheRightDeletionIsNotPermitted()
{
    SKIP_WITHOUT_NET_ADMIN();
    LoopbackConnection connection(u"127.0.0.7"_s, false);
    QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
    const TcpTable::Read table = NetlinkTcpTable().read();
    const TcpRow *row =
        findRow(table.rows, u"127.0.0.7"_s, connection.serverPort(), connection.clientPort());
    QVERIFY(row);

    bool mayDelete = true;
    TcpTable::Deletion deletion;
    withoutNetAdmin([&] {
        NetlinkTcpTable unprivileged;
        mayDelete = unprivileged.mayDeleteRows();
        deletion = unprivileged.deleteRow(*row);
    });
    QVERIFY(!mayDelete);
    QCOMPARE(deletion.outcome, TcpTable::Deletion::Outcome::NotPermitted);
    QVERIFY(connection.carriesData());
}

QTEST_GUILESS_MAIN(TestNetlinkTcpTable)
#include "tst_netlink_tcp_table.moc"
