#include "firewall/firewall_helper_protocol.h"
#include "loopback_connection.h"
#include "platform/linux/netlink_tcp_table.h"
#include "support/event_deadline.h"

#include <QProcess>
#include <QTest>

Q_DECLARE_METATYPE(brindle::TcpSocketId)

#include <arpa/inet.h>

using namespace Qt::StringLiterals;
using brindle::NetlinkTcpTable;
using brindle::TcpRow;
using brindle::TcpSocketId;
using brindle::test::LoopbackConnection;
namespace protocol = brindle::firewall_helper_protocol;

namespace {

quint32 address(const char *dotted)
{
    in_addr parsed{};
    ::inet_pton(AF_INET, dotted, &parsed);
    return parsed.s_addr;
}

// The helper as the program runs it, started directly instead of through
// pkexec: requests in, one answer line out for each.
class HelperProcess {
public:
    HelperProcess()
    {
        m_process.start(QStringLiteral(BRINDLE_FIREWALL_HELPER), {});
        m_greeting = nextLine();
    }
    ~HelperProcess()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(brindle::test::deadlineMs());
    }

    QByteArray greeting() const { return m_greeting; }
    QByteArray ask(const QByteArray &bytes, bool awaitAnswer = true)
    {
        m_process.write(bytes);
        return awaitAnswer ? nextLine() : QByteArray();
    }
    void closeInput() { m_process.closeWriteChannel(); }
    // Its exit code once its input is closed, or -1 if it did not exit.
    int exitCodeAtEndOfInput()
    {
        closeInput();
        if (!m_process.waitForFinished(brindle::test::deadlineMs()) ||
            m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QByteArray nextLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(brindle::test::deadlineMs()))
                return "(no answer)";
        }
        return m_process.readLine().chopped(1);
    }

private:
    QProcess m_process;
    QByteArray m_greeting;
};

#define SKIP_UNLESS_ROOT()                                                                         \
    if (!NetlinkTcpTable().mayDeleteRows())                                                        \
    QSKIP("ending a connection needs CAP_NET_ADMIN: run the test as root, as pkexec runs the "     \
          "helper")

} // namespace

class TestFirewallHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wellFormedRequestsNameTheirSocket_data();
    void wellFormedRequestsNameTheirSocket();
    void malformedRequestsAreRejected_data();
    void malformedRequestsAreRejected();
    void answersReadBack_data();
    void answersReadBack();
    void helperAnswersEveryLineAndGoesOn();
    void helperEndsARealConnection_data();
    void helperEndsARealConnection();
    void helperLeavesASocketWhoseCookieDiffers();
};

void TestFirewallHelper::wellFormedRequestsNameTheirSocket_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<TcpSocketId>("socket");
    QTest::newRow("ipv4") << "END ipv4 192.168.1.2 50000 203.0.113.9 443 0 4097"_ba
                          << TcpSocketId{false,        address("192.168.1.2"),
                                         htons(50000), address("203.0.113.9"),
                                         htons(443),   0,
                                         4097};
    QTest::newRow("mapped, bound to a device, the largest numbers")
        << "END ipv4-mapped 0.0.0.0 65535 255.255.255.255 1 4294967295 18446744073709551614"_ba
        << TcpSocketId{true,     0,           htons(65535),           address("255.255.255.255"),
                       htons(1), 4294967295u, 18446744073709551614ull};
    QTest::newRow("cookie 0") << "END ipv4 10.0.0.1 1 10.0.0.2 2 3 0"_ba
                              << TcpSocketId{false,    address("10.0.0.1"),
                                             htons(1), address("10.0.0.2"),
                                             htons(2), 3,
                                             0};
}

void TestFirewallHelper::wellFormedRequestsNameTheirSocket()
{
    QFETCH(QByteArray, line);
    QFETCH(TcpSocketId, socket);
    std::string problem;
    const auto parsed = protocol::parseRequest(line.toStdString(), problem);
    QVERIFY2(parsed, problem.c_str());
    QVERIFY(*parsed == socket);
    // The program writes exactly the line the helper reads.
    QCOMPARE(QByteArray::fromStdString(protocol::requestLine(socket)), line);
}

void TestFirewallHelper::malformedRequestsAreRejected_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("problem");
    const QByteArray fields = "not a request: END and seven fields, one blank apart";
    const QByteArray addresses = "an address is not in dotted decimal";
    const QByteArray ports = "a port is not a number from 1 to 65535";
    const QByteArray cookie = "the cookie is not a number naming one socket";
    QTest::newRow("empty") << ""_ba << fields;
    QTest::newRow("another verb") << "KILL ipv4 10.0.0.1 1 10.0.0.2 2 0 7"_ba << fields;
    QTest::newRow("lower-case verb") << "end ipv4 10.0.0.1 1 10.0.0.2 2 0 7"_ba << fields;
    QTest::newRow("a field missing") << "END ipv4 10.0.0.1 1 10.0.0.2 2 7"_ba << fields;
    QTest::newRow("a field more") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7 8"_ba << fields;
    QTest::newRow("two blanks") << "END ipv4 10.0.0.1  1 10.0.0.2 2 0 7"_ba << fields;
    QTest::newRow("trailing blank") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7 "_ba << fields;
    QTest::newRow("tab") << "END\tipv4 10.0.0.1 1 10.0.0.2 2 0 7"_ba << fields;
    QTest::newRow("ipv6") << "END ipv6 10.0.0.1 1 10.0.0.2 2 0 7"_ba
                          << "the kind of socket is neither ipv4 nor ipv4-mapped"_ba;
    QTest::newRow("octet over 255") << "END ipv4 10.0.0.256 1 10.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("leading zero in address")
        << "END ipv4 10.0.0.01 1 10.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("three octets") << "END ipv4 10.0.0 1 10.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("five octets") << "END ipv4 10.0.0.1 1 10.0.0.2.5 2 0 7"_ba << addresses;
    QTest::newRow("host name") << "END ipv4 10.0.0.1 1 example.org 2 0 7"_ba << addresses;
    QTest::newRow("signed octet") << "END ipv4 10.0.0.1 1 10.0.+0.2 2 0 7"_ba << addresses;
    QTest::newRow("port 0") << "END ipv4 10.0.0.1 0 10.0.0.2 2 0 7"_ba << ports;
    QTest::newRow("port over 65535") << "END ipv4 10.0.0.1 1 10.0.0.2 65536 0 7"_ba << ports;
    QTest::newRow("negative port") << "END ipv4 10.0.0.1 -1 10.0.0.2 2 0 7"_ba << ports;
    QTest::newRow("hexadecimal port") << "END ipv4 10.0.0.1 0x50 10.0.0.2 2 0 7"_ba << ports;
    QTest::newRow("no remote end") << "END ipv4 10.0.0.1 1 0.0.0.0 2 0 7"_ba
                                   << "a socket without a remote address is no connection"_ba;
    QTest::newRow("interface over 32 bits") << "END ipv4 10.0.0.1 1 10.0.0.2 2 4294967296 7"_ba
                                            << "the interface index is not a 32-bit number"_ba;
    // The kernel reads all ones as "no cookie" and would end whatever
    // socket has those ends now.
    QTest::newRow("the kernel's no-cookie value")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 18446744073709551615"_ba << cookie;
    QTest::newRow("cookie over 64 bits")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 18446744073709551616"_ba << cookie;
    QTest::newRow("cookie with leading zero") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 07"_ba << cookie;
    QTest::newRow("carriage return") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7\r"_ba << cookie;
    QTest::newRow("NUL inside") << QByteArray("END ipv4 10.0.0.1 1 10.0.0.2 2 0 7\0"
                                              "1",
                                              37)
                                << cookie;
    QTest::newRow("too long") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 "_ba + QByteArray(300, '1')
                              << "the line is too long"_ba;
}

void TestFirewallHelper::malformedRequestsAreRejected()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, problem);
    std::string why;
    QVERIFY(!protocol::parseRequest(std::string_view(line.constData(), size_t(line.size())), why));
    QCOMPARE(QByteArray::fromStdString(why), problem);
}

void TestFirewallHelper::answersReadBack_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("ended") << "ENDED"_ba << true << int(protocol::Answer::Ended) << ""_ba;
    QTest::newRow("gone") << "GONE"_ba << true << int(protocol::Answer::Gone) << ""_ba;
    QTest::newRow("refused") << "REFUSED Operation not supported"_ba << true
                             << int(protocol::Answer::Refused) << "Operation not supported"_ba;
    QTest::newRow("malformed") << "BAD the line is too long"_ba << true
                               << int(protocol::Answer::Malformed) << "the line is too long"_ba;
    QTest::newRow("refused without reason") << "REFUSED "_ba << false << 0 << ""_ba;
    QTest::newRow("ended with more") << "ENDED 1"_ba << false << 0 << ""_ba;
    QTest::newRow("greeting") << QByteArray(protocol::kGreeting.data()) << false << 0 << ""_ba;
    QTest::newRow("too long") << "REFUSED "_ba + QByteArray(300, 'x') << false << 0 << ""_ba;
}

void TestFirewallHelper::answersReadBack()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    const auto answer = protocol::parseAnswer(line.toStdString());
    QCOMPARE(bool(answer), valid);
    if (!valid)
        return;
    QFETCH(int, kind);
    QFETCH(QByteArray, reason);
    QCOMPARE(int(answer->answer), kind);
    QCOMPARE(QByteArray::fromStdString(answer->reason), reason);
    QCOMPARE(QByteArray::fromStdString(protocol::answerLine(answer->answer, answer->reason)), line);
}

void TestFirewallHelper::helperAnswersEveryLineAndGoesOn()
{
    HelperProcess helper;
    QCOMPARE(helper.greeting(), QByteArray(protocol::kGreeting.data()));
    QCOMPARE(helper.ask("hello\n"), "BAD not a request: END and seven fields, one blank apart"_ba);
    // A line far over the limit is read to its end and answered once.
    QCOMPARE(helper.ask("END ipv4 " + QByteArray(100000, '1') + "\n"),
             "BAD the line is too long"_ba);
    QCOMPARE(helper.ask("END ipv4 127.0.0.1 1 127.0.0.2 2 0 18446744073709551615\n"),
             "BAD the cookie is not a number naming one socket"_ba);
    // Well formed, but no such socket: nothing to end. (The kernel looks
    // the socket up before it asks for the right.)
    QCOMPARE(helper.ask("END ipv4 127.0.0.1 1 127.0.0.2 2 0 1\n"), "GONE"_ba);
    // Input that ends inside a line is answered, then the helper exits.
    helper.ask("END ipv4 127.0.0.1 1", false);
    helper.closeInput();
    QCOMPARE(helper.nextLine(), "BAD the input ended inside a request"_ba);
    QCOMPARE(helper.exitCodeAtEndOfInput(), 0);
}

void TestFirewallHelper::helperEndsARealConnection_data()
{
    QTest::addColumn<bool>("overIpv6");
    QTest::newRow("ipv4") << false;
    QTest::newRow("ipv4-mapped") << true;
}

void TestFirewallHelper::helperEndsARealConnection()
{
    SKIP_UNLESS_ROOT();
    QFETCH(bool, overIpv6);
    LoopbackConnection blacklisted(u"127.0.0.7"_s, overIpv6);
    LoopbackConnection other(u"127.0.0.8"_s, overIpv6);
    QVERIFY2(blacklisted.isOpen(), qPrintable(blacklisted.error()));
    QVERIFY2(other.isOpen(), qPrintable(other.error()));
    const auto row = blacklisted.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    QCOMPARE(row->ipv4MappedIpv6, overIpv6);

    HelperProcess helper;
    const QByteArray request = QByteArray::fromStdString(protocol::requestLine(row->socketId()));
    QCOMPARE(helper.ask(request + '\n'), "ENDED"_ba);
    QVERIFY2(blacklisted.serverSeesReset(), "the peer sees the connection reset");
    QVERIFY(other.carriesData());
    // Asked again, the socket is no more.
    QCOMPARE(helper.ask(request + '\n'), "GONE"_ba);
    QCOMPARE(helper.exitCodeAtEndOfInput(), 0);
}

void TestFirewallHelper::helperLeavesASocketWhoseCookieDiffers()
{
    SKIP_UNLESS_ROOT();
    LoopbackConnection connection(u"127.0.0.7"_s, false);
    QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
    auto row = connection.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    // The same ends, another cookie: a socket that was closed and whose
    // ports were taken again by a new one.
    row->cookie += 1;
    HelperProcess helper;
    QCOMPARE(helper.ask(QByteArray::fromStdString(protocol::requestLine(row->socketId())) + '\n'),
             "GONE"_ba);
    QVERIFY2(connection.carriesData(), "the connection goes on");
}

QTEST_GUILESS_MAIN(TestFirewallHelper)
#include "tst_firewall_helper.moc"
