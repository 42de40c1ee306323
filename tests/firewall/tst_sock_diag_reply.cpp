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

using brindle::SockDiagReply;
using brindle::TcpRow;
using Progress = SockDiagReply::Progress;

namespace {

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
    diag.id.idiag_sport = htons(50000);
    diag.id.idiag_dport = htons(443);
    diag.id.idiag_cookie[0] = 7;
    diag.id.idiag_cookie[1] = 1;
    ::inet_pton(family, local, diag.id.idiag_src);
    ::inet_pton(family, remote, diag.id.idiag_dst);
    return message(SOCK_DIAG_BY_FAMILY, &diag, sizeof diag);
}

QByteArray errorMessage(int error)
{
    nlmsgerr payload{};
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
    const QByteArray v4 = socketMessage(AF_INET, "127.0.0.1", "127.0.0.7", 1);
    QTest::newRow("two rows, more to come") << QByteArray(v4 + v4) << int(Progress::More) << 0 << 2;
    QTest::newRow("rows then the end")
        << QByteArray(v4 + doneMessage()) << int(Progress::Done) << 0 << 1;
    QTest::newRow("IPv4-mapped ends")
        << socketMessage(AF_INET6, "::ffff:127.0.0.1", "::ffff:10.1.2.3", 1) << int(Progress::More)
        << 0 << 1;
    QTest::newRow("one end not mapped")
        << socketMessage(AF_INET6, "::ffff:127.0.0.1", "::1", 1) << int(Progress::More) << 0 << 0;
    QTest::newRow("IPv6 listener")
        << socketMessage(AF_INET6, "::", "::", 10) << int(Progress::More) << 0 << 0;
    QTest::newRow("kernel error") << errorMessage(-EPERM) << int(Progress::Error) << EPERM << 0;
    QTest::newRow("acknowledgement") << errorMessage(0) << int(Progress::Done) << 0 << 0;
    QTest::newRow("error code with no positive counterpart")
        << errorMessage(std::numeric_limits<int>::min()) << int(Progress::Error) << EBADMSG << 0;
    QTest::newRow("positive error code")
        << errorMessage(EPERM) << int(Progress::Error) << EBADMSG << 0;
    QByteArray overlong = v4;
    overlong[0] = char(0xff); // a length past the buffer's end
    QTest::newRow("length past the end") << overlong << int(Progress::Error) << EBADMSG << 0;
    QByteArray tooShort = v4;
    std::memset(tooShort.data(), 0, 4);
    QTest::newRow("length shorter than a header")
        << tooShort << int(Progress::Error) << EBADMSG << 0;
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
    QList<TcpRow> rows;
    const QByteArray buffer = socketMessage(AF_INET6, "::ffff:127.0.0.1", "::ffff:10.1.2.3", 6) +
                              socketMessage(AF_INET, "0.0.0.0", "0.0.0.0", 10);
    SockDiagReply::parse(buffer, rows);
    QCOMPARE(rows.size(), 2);
    const TcpRow &mapped = rows.at(0);
    QVERIFY(mapped.ipv4MappedIpv6);
    QCOMPARE(mapped.dwState, quint32(TcpRow::TimeWait));
    QCOMPARE(mapped.dwRemoteAddr, quint32(::inet_addr("10.1.2.3")));
    QCOMPARE(mapped.dwLocalAddr, quint32(::inet_addr("127.0.0.1")));
    QCOMPARE(mapped.dwRemotePort, quint32(htons(443)));
    QCOMPARE(mapped.cookie, (quint64(1) << 32) | 7);
    QCOMPARE(rows.at(1).dwState, quint32(TcpRow::Listen));
    QCOMPARE(rows.at(1).dwRemoteAddr, 0u);
}

QTEST_GUILESS_MAIN(TestSockDiagReply)
#include "tst_sock_diag_reply.moc"
