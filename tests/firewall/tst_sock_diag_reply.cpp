/*
 * Feeds SockDiagReply::parse with buffers put together from the kernel's netlink structures, so no
 * socket or special right is needed. The helpers build on each other: message frames a payload,
 * and the socket, error and done helpers fill in the payload for it. parse runs a table of whole
 * and damaged buffers and checks progress, error and number of rows, while rowFields checks the
 * decoded contents of the rows.
 */
#include "platform/linux/sock_diag_reply.h"

#include <QTest>

#include <cerrno>
#include <cstring>
#include <limits>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
using brindle::SockDiagReply;
using brindle::TcpRow;
using Progress = SockDiagReply::Progress;

namespace {

// Lays out a header, the payload and zero bytes up to a multiple of 4, where the next message must
// start. nlmsg_len leaves the padding out: a payload of 5 bytes gives 16 + 5 = 21, followed by 3
// bytes of padding.
QByteArray message(quint16 type, const void *payload, size_t size)
{
    nlmsghdr header{};
    header.nlmsg_len = quint32(NLMSG_LENGTH(size));
    header.nlmsg_type = type;
    QByteArray bytes(reinterpret_cast<const char *>(&header), sizeof header);
    bytes.append(static_cast<const char *>(payload), qsizetype(size));
    bytes.append(QByteArray(qsizetype(NLMSG_ALIGN(header.nlmsg_len) - header.nlmsg_len), '\0'));
    return bytes;
}

QByteArray socketMessage(quint8 family, const char *local, const char *remote, quint8 state)
{
    inet_diag_msg diag{};
    diag.idiag_family = family;
    diag.idiag_state = state;
    // Ports travel in network byte order. The source is the socket's own end, so 50000 must come
    // back as the local port and 443 as the remote one.
    diag.id.idiag_sport = htons(50000);
    diag.id.idiag_dport = htons(443);
    // The cookie comes as two 32-bit halves, the low one first.
    diag.id.idiag_cookie[0] = 7;
    diag.id.idiag_cookie[1] = 1;
    ::inet_pton(family, local, diag.id.idiag_src);
    ::inet_pton(family, remote, diag.id.idiag_dst);
    return message(SOCK_DIAG_BY_FAMILY, &diag, sizeof diag);
}

QString text(const brindle::IpAddress &address)
{
    return QString::fromStdString(address.text());
}

QByteArray errorMessage(int error)
{
    nlmsgerr payload{};
    // The kernel sends errno values negated; 0 is an acknowledgement.
    payload.error = error;
    return message(NLMSG_ERROR, &payload, sizeof payload);
}

QByteArray doneMessage()
{
    const int zero = 0;
    return message(NLMSG_DONE, &zero, sizeof zero);
}

} // namespace

class TestSockDiagReply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void rowFields();
};

void TestSockDiagReply::parse_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("rows");
    // The last argument is the kernel's TCP state number: 1 is established, 6 time-wait, 8
    // close-wait and 10 listen.
    const QByteArray v4 = socketMessage(AF_INET, "127.0.0.1", "127.0.0.7", 1);
    // Without a done message the dump goes on in a further buffer, so the result is More.
    QTest::newRow("two rows, more to come") << QByteArray(v4 + v4) << int(Progress::More) << 0 << 2;
    QTest::newRow("rows then the end")
        << QByteArray(v4 + doneMessage()) << int(Progress::Done) << 0 << 1;
    QTest::newRow("IPv4-mapped ends")
        << socketMessage(AF_INET6, "::ffff:127.0.0.1", "::ffff:10.1.2.3", 1) << int(Progress::More)
        << 0 << 1;
    QTest::newRow("IPv6 ends") << socketMessage(AF_INET6, "2001:db8::2", "2001:db8::9", 1)
                               << int(Progress::More) << 0 << 1;
    QTest::newRow("one end not mapped")
        << socketMessage(AF_INET6, "::ffff:127.0.0.1", "::1", 1) << int(Progress::More) << 0 << 1;
    QTest::newRow("IPv6 listener")
        << socketMessage(AF_INET6, "::", "::", 10) << int(Progress::More) << 0 << 1;
    // inet_pton refuses this family, so the addresses stay zero. The message is passed over
    // without an error.
    QTest::newRow("another family")
        << socketMessage(AF_UNIX, "", "", 1) << int(Progress::More) << 0 << 0;
    QTest::newRow("kernel error") << errorMessage(-EPERM) << int(Progress::Error) << EPERM << 0;
    QTest::newRow("acknowledgement") << errorMessage(0) << int(Progress::Done) << 0 << 0;
    // The smallest int cannot be negated within an int, so it must be caught before the sign is
    // turned.
    QTest::newRow("error code with no positive counterpart")
        << errorMessage(std::numeric_limits<int>::min()) << int(Progress::Error) << EBADMSG << 0;
    QTest::newRow("positive error code")
        << errorMessage(EPERM) << int(Progress::Error) << EBADMSG << 0;
    QByteArray overlong = v4;
    // The length is the header's first field. A message here is 16 + 72 = 88 bytes long, and on a
    // little-endian machine this byte turns 88 into 255.
    overlong[0] = char(0xff); // a length past the buffer's end
    QTest::newRow("length past the end") << overlong << int(Progress::Error) << EBADMSG << 0;
    QByteArray tooShort = v4;
    // A length of 0 would also keep a loop that steps by it on the same message for ever.
    std::memset(tooShort.data(), 0, 4);
    QTest::newRow("length shorter than a header")
        << tooShort << int(Progress::Error) << EBADMSG << 0;
    // Only 8 of the header's 16 bytes: too little to judge, so it counts as More and not as an
    // error.
    QTest::newRow("half a header") << v4.left(8) << int(Progress::More) << 0 << 0;
    QTest::newRow("short payload is passed over")
        << QByteArray(message(SOCK_DIAG_BY_FAMILY, "abcd", 4) + v4) << int(Progress::More) << 0
        << 1;
}

void TestSockDiagReply::parse()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, progress);
    QFETCH(int, error);
    QFETCH(int, rows);
    QList<TcpRow> parsed;
    const SockDiagReply::Result result = SockDiagReply::parse(buffer, parsed);
    QCOMPARE(int(result.progress), progress);
    QCOMPARE(result.error, error);
    QCOMPARE(parsed.size(), rows);
}

void TestSockDiagReply::rowFields()
{
    using Family = brindle::TcpSocketId::Family;
    QList<TcpRow> rows;
    // Rows come out in the order of the messages, and the indexes below rely on that.
    const QByteArray buffer = socketMessage(AF_INET6, "::ffff:127.0.0.1", "::ffff:10.1.2.3", 6) +
                              socketMessage(AF_INET, "0.0.0.0", "0.0.0.0", 10) +
                              socketMessage(AF_INET6, "2001:db8::2", "2001:db8::9", 1) +
                              socketMessage(AF_INET6, "::", "::", 10) +
                              socketMessage(AF_INET, "192.168.1.2", "203.0.113.9", 8);
    SockDiagReply::parse(buffer, rows);
    // Stops the test here if a row is missing, before at() is asked for an index past the end.
    QCOMPARE(rows.size(), 5);
    const TcpRow &mapped = rows.at(0);
    QCOMPARE(mapped.socket.family, Family::Ipv4MappedIpv6);
    QCOMPARE(mapped.state, quint32(TcpRow::TimeWait));
    QCOMPARE(text(mapped.socket.remoteAddress), u"10.1.2.3"_s);
    QCOMPARE(text(mapped.socket.localAddress), u"127.0.0.1"_s);
    QCOMPARE(mapped.socket.localPort, quint16(50000));
    QCOMPARE(mapped.socket.remotePort, quint16(443));
    // The halves 7 and 1 combine to 4294967296 + 7 = 4294967303.
    QCOMPARE(mapped.socket.cookie, (quint64(1) << 32) | 7);
    QVERIFY(mapped.hasRemoteEnd());

    QCOMPARE(rows.at(1).state, quint32(TcpRow::Listen));
    // socketMessage gives the listener remote port 443 as well, so this answer cannot rest on the
    // port.
    QVERIFY(!rows.at(1).hasRemoteEnd());

    const TcpRow &ipv6 = rows.at(2);
    QCOMPARE(ipv6.socket.family, Family::Ipv6);
    QCOMPARE(ipv6.state, quint32(TcpRow::Established));
    QCOMPARE(text(ipv6.socket.remoteAddress), u"2001:db8::9"_s);
    QCOMPARE(text(ipv6.socket.localAddress), u"2001:db8::2"_s);
    QVERIFY(ipv6.hasRemoteEnd());

    QCOMPARE(rows.at(3).socket.family, Family::Ipv6);
    QVERIFY(!rows.at(3).hasRemoteEnd());

    const TcpRow &ipv4 = rows.at(4);
    QCOMPARE(ipv4.socket.family, Family::Ipv4);
    QCOMPARE(ipv4.state, quint32(TcpRow::CloseWait));
    QCOMPARE(text(ipv4.socket.remoteAddress), u"203.0.113.9"_s);
    QCOMPARE(text(ipv4.socket.localAddress), u"192.168.1.2"_s);
}

QTEST_GUILESS_MAIN(TestSockDiagReply)
#include "tst_sock_diag_reply.moc"
