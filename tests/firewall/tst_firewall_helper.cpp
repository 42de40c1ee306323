/*
 * Checks the line protocol between the program and the firewall helper, then the helper executable
 * itself. The first tests call the parsing and writing functions directly, with good and bad
 * lines, and see that what is parsed is written back unchanged. The later ones start the helper,
 * send it lines and compare its answers. The last two open loopback connections, take the client's
 * row from the kernel's table and ask for that socket to be ended, which they skip without the
 * needed right.
 */
#include "firewall/firewall_helper_protocol.h"
#include "platform/linux/netlink_tcp_table.h"
#include "support/event_deadline.h"
#include "support/loopback_connection.h"
#include "support/private_network.h"

#include <QProcess>
#include <QTest>

// Lets the test data tables hold a TcpSocketId. It has to stand outside any namespace and before
// the first addColumn that uses the type.
Q_DECLARE_METATYPE(brindle::TcpSocketId)

using namespace Qt::StringLiterals;
using brindle::NetlinkTcpTable;
using brindle::TcpRow;
using brindle::TcpSocketId;
using brindle::test::LoopbackConnection;
namespace protocol = brindle::firewall_helper_protocol;

namespace {

using Family = TcpSocketId::Family;

// A colon selects the IPv6 parser. The result is dereferenced unchecked, so the text must be a
// valid address. This parser takes spellings that a request may not use, such as
// 2001:db8::1:1:1:1:1.
brindle::IpAddress address(const char *text)
{
    return *(QByteArray(text).contains(':') ? brindle::IpAddress::parseIpv6(text)
                                            : brindle::IpAddress::parseIpv4(text));
}

// The helper as the program runs it, started directly instead of through
// pkexec: requests in, one answer line out for each.
class HelperProcess {
public:
    // The greeting is read here, so that the first ask() gets the answer to its own line. If the
    // helper does not start, the greeting becomes "(no answer)".
    HelperProcess()
    {
        m_process.start(QStringLiteral(BRINDLE_FIREWALL_HELPER), {});
        m_greeting = nextLine();
    }
    // The end of its input is what makes the helper exit. Waiting for that keeps QProcess from
    // killing a helper that is still running.
    ~HelperProcess()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(brindle::test::deadlineMs());
    }

    QByteArray greeting() const { return m_greeting; }
    // The bytes go out as they are, so the caller adds the newline. For an unfinished line
    // awaitAnswer must be false, or the call would wait in vain until the deadline.
    QByteArray ask(const QByteArray &bytes, bool awaitAnswer = true)
    {
        m_process.write(bytes);
        return awaitAnswer ? nextLine() : QByteArray();
    }
    // Bytes still waiting to be written go out before the channel closes, so an unfinished request
    // sent just before is not lost.
    void closeInput() { m_process.closeWriteChannel(); }
    // Its exit code once its input is closed, or -1 if it did not exit.
    int exitCodeAtEndOfInput()
    {
        closeInput();
        // Both a helper that is still running at the deadline and one that crashed give -1, which
        // differs from the 0 the tests expect.
        if (!m_process.waitForFinished(brindle::test::deadlineMs()) ||
            m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // Output may arrive in pieces, so this waits until a whole line is there, and returns a line
    // already received at once. The newline is cut off. On a timeout or a closed helper it returns
    // a text that equals no expected answer, so the comparison fails readably.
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

// A macro because QSKIP leaves the function it stands in. Inside a helper function it would end
// only that function and the test would go on.
#define SKIP_UNLESS_ROOT()                                                                         \
    if (!NetlinkTcpTable().mayDeleteRows())                                                        \
    QSKIP("ending a connection needs CAP_NET_ADMIN: run the test as root, as pkexec runs the "     \
          "helper")

} // namespace

class TestFirewallHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wellFormedRequestsNameTheirSocket_data();
    void wellFormedRequestsNameTheirSocket();
    void malformedRequestsAreRejected_data();
    void malformedRequestsAreRejected();
    void answersReadBack_data();
    void answersReadBack();
    void helperAnswersEveryLineAndGoesOn();
    void helperEndsARealConnection_data();
    void helperEndsARealConnection();
    void helperLeavesASocketWhoseCookieDiffers_data();
    void helperLeavesASocketWhoseCookieDiffers();
};

void TestFirewallHelper::initTestCase()
{
    // The helper ends one socket named by its cookie, so the cases here touch
    // no other connection wherever they run; still, where the test may make a
    // network namespace of its own, they run there, the helper with them.
    if (const QString whyNot = brindle::test::PrivateNetwork::enter(); !whyNot.isEmpty())
        qInfo("in the machine's own network namespace: %s", qPrintable(whyNot));
}

// After END and the kind, a line gives the local address and port, the remote address and port,
// the interface index and the cookie. The TcpSocketId beside it lists its values in the same
// order.
void TestFirewallHelper::wellFormedRequestsNameTheirSocket_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<TcpSocketId>("socket");
    QTest::newRow("ipv4") << "END ipv4 192.168.1.2 50000 203.0.113.9 443 0 4097"_ba
                          << TcpSocketId{Family::Ipv4, address("192.168.1.2"),
                                         50000,        address("203.0.113.9"),
                                         443,          0,
                                         4097};
    // The interface index is 2^32 - 1, the largest 32-bit number. The cookie is 2^64 - 2, because
    // 2^64 - 1 is the kernel's mark for no cookie and is rejected.
    QTest::newRow("mapped, bound to a device, the largest numbers")
        << "END ipv4-mapped 0.0.0.0 65535 255.255.255.255 1 4294967295 18446744073709551614"_ba
        << TcpSocketId{Family::Ipv4MappedIpv6,
                       address("0.0.0.0"),
                       65535,
                       address("255.255.255.255"),
                       1,
                       4294967295u,
                       18446744073709551614ull};
    // Zero is an ordinary cookie value here, unlike all ones.
    QTest::newRow("cookie 0")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 3 0"_ba
        << TcpSocketId{Family::Ipv4, address("10.0.0.1"), 1, address("10.0.0.2"), 2, 3, 0};
    QTest::newRow("ipv6") << "END ipv6 2001:db8::2 50000 2001:db8::9 443 0 4097"_ba
                          << TcpSocketId{Family::Ipv6, address("2001:db8::2"),
                                         50000,        address("2001:db8::9"),
                                         443,          0,
                                         4097};
    QTest::newRow("ipv6 loopback")
        << "END ipv6 ::1 40000 ::1 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("::1"), 40000, address("::1"), 2, 0, 7};
    // The interface is carried by its own field, here 2. A zone written into the address, as in
    // fe80::1%eth0, is rejected.
    QTest::newRow("ipv6 link-local, bound to its interface")
        << "END ipv6 fe80::1 50000 fe80::2 22 2 9"_ba
        << TcpSocketId{Family::Ipv6, address("fe80::1"), 50000, address("fe80::2"), 22, 2, 9};
    // An unspecified address is accepted at the local end only. At the remote end it means there
    // is no connection.
    QTest::newRow("ipv6 unspecified local end")
        << "END ipv6 :: 1 2001:db8::9 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("::"), 1, address("2001:db8::9"), 2, 0, 7};
    // The mapped address parses to the same value as plain 127.0.0.1. The kind stays ipv6 because
    // the other end is not mapped.
    QTest::newRow("ipv6 with one IPv4-mapped end")
        << "END ipv6 ::ffff:127.0.0.1 1 ::1 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("127.0.0.1"), 1, address("::1"), 2, 0, 7};
    // The last two groups hold the four octets: 1.2 is 0x0102 and 3.4 is 0x0304, hence ::102:304.
    QTest::newRow("ipv6, an IPv4-compatible address as inet_ntop writes it")
        << "END ipv6 ::1.2.3.4 1 2001:db8::9 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("::102:304"), 1, address("2001:db8::9"), 2, 0, 7};
    // inet_ntop shortens only a run of two or more zero groups, so a single zero group is written
    // as 0.
    QTest::newRow("ipv6, a lone zero group written out")
        << "END ipv6 2001:db8:0:1:1:1:1:1 1 2001:db8::9 2 0 7"_ba
        << TcpSocketId{
               Family::Ipv6, address("2001:db8::1:1:1:1:1"), 1, address("2001:db8::9"), 2, 0, 7};
    // Two addresses of 39 characters, two ports of 5, an index of 10 and a cookie of 20, with the
    // words and blanks, make 132 characters. The line limit may not fall below that.
    QTest::newRow("ipv6, the longest request")
        << "END ipv6 ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe 65535 "
           "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 4294967295 18446744073709551614"_ba
        << TcpSocketId{Family::Ipv6,
                       address("ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"),
                       65535,
                       address("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"),
                       65535,
                       4294967295u,
                       18446744073709551614ull};
}

void TestFirewallHelper::wellFormedRequestsNameTheirSocket()
{
    QFETCH(QByteArray, line);
    QFETCH(TcpSocketId, socket);
    std::string problem;
    const auto parsed = protocol::parseRequest(line.toStdString(), problem);
    // The parser's own explanation becomes the failure message if a good line is refused.
    QVERIFY2(parsed, problem.c_str());
    QVERIFY(*parsed == socket);
    // The program writes exactly the line the helper reads.
    QCOMPARE(QByteArray::fromStdString(protocol::requestLine(socket)), line);
    // The helper answers a line over the limit with an error, so a request the program can write
    // has to fit.
    QVERIFY(line.size() <= qsizetype(protocol::kMaxLineLength));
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
    // With a single blank as separator, the second blank makes an empty field, so there are eight
    // fields in place of seven. The trailing blank in the next row does the same.
    QTest::newRow("two blanks") << "END ipv4 10.0.0.1  1 10.0.0.2 2 0 7"_ba << fields;
    QTest::newRow("trailing blank") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7 "_ba << fields;
    QTest::newRow("tab") << "END\tipv4 10.0.0.1 1 10.0.0.2 2 0 7"_ba << fields;
    const QByteArray kinds = "the kind of socket is not ipv4, ipv4-mapped or ipv6";
    // The kind is compared exactly, including its case, as the next row shows.
    QTest::newRow("another kind") << "END ipv7 10.0.0.1 1 10.0.0.2 2 0 7"_ba << kinds;
    QTest::newRow("upper-case kind") << "END IPV6 ::1 1 ::1 2 0 7"_ba << kinds;
    const QByteArray ipv6 = "an address is not an IPv6 address as inet_ntop writes it";
    QTest::newRow("ipv6 with IPv4 addresses") << "END ipv6 10.0.0.1 1 10.0.0.2 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 upper case") << "END ipv6 2001:DB8::2 1 2001:db8::9 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 not compressed")
        << "END ipv6 2001:db8:0:0:0:0:0:2 1 2001:db8::9 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 leading zero in a group")
        << "END ipv6 2001:0db8::2 1 2001:db8::9 2 0 7"_ba << ipv6;
    // The counterpart of the accepted lone zero group: here :: stands for just one group, which
    // inet_ntop would write as 0.
    QTest::newRow("ipv6 compressing one group")
        << "END ipv6 2001:db8::1:1:1:1:1 1 2001:db8::9 2 0 7"_ba << ipv6;
    // The groups are 2001, three zeros, 1, two zeros, 1. The longer run is the one to shorten,
    // giving 2001::1:0:0:1.
    QTest::newRow("ipv6 compressing the shorter run")
        << "END ipv6 2001:0:0:0:1::1 1 2001:db8::9 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 zone index") << "END ipv6 fe80::1%eth0 1 fe80::2 2 2 7"_ba << ipv6;
    QTest::newRow("ipv6 in brackets") << "END ipv6 [::1] 1 ::1 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 with a prefix length") << "END ipv6 ::1/128 1 ::1 2 0 7"_ba << ipv6;
    // This is the address ::1, which has to be written that way.
    QTest::newRow("ipv6, embedded IPv4 where inet_ntop writes groups")
        << "END ipv6 ::0.0.0.1 1 ::1 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6, IPv4-mapped in groups") << "END ipv6 ::ffff:7f00:1 1 ::1 2 0 7"_ba << ipv6;
    // Such a socket has a kind of its own, so it can be named in one way only.
    QTest::newRow("ipv6 whose ends are both IPv4-mapped")
        << "END ipv6 ::ffff:127.0.0.1 1 ::ffff:127.0.0.2 2 0 7"_ba
        << "an IPv6 socket with IPv4-mapped ends is written ipv4-mapped"_ba;
    QTest::newRow("ipv4-mapped written in IPv6")
        << "END ipv4-mapped ::ffff:127.0.0.1 1 ::ffff:127.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("ipv4 with an IPv6 address") << "END ipv4 ::1 1 10.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("ipv6 without a remote end")
        << "END ipv6 ::1 1 :: 2 0 7"_ba
        << "a socket without a remote address is no connection"_ba;
    // Dotted decimal is read strictly: four parts of 0 to 255, without a sign or a leading zero.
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
    // 4294967296 is 2^32, one more than the largest index accepted above.
    QTest::newRow("interface over 32 bits") << "END ipv4 10.0.0.1 1 10.0.0.2 2 4294967296 7"_ba
                                            << "the interface index is not a 32-bit number"_ba;
    // The kernel reads all ones as "no cookie" and would end whatever
    // socket has those ends now.
    QTest::newRow("the kernel's no-cookie value")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 18446744073709551615"_ba << cookie;
    // This is 2^64, which would wrap round to 0 in 64-bit arithmetic and pass as an acceptable
    // cookie, so the overflow has to be noticed.
    QTest::newRow("cookie over 64 bits")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 18446744073709551616"_ba << cookie;
    QTest::newRow("cookie with leading zero") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 07"_ba << cookie;
    // Only the newline ends a line, so a carriage return counts as part of the last field, the
    // cookie.
    QTest::newRow("carriage return") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7\r"_ba << cookie;
    // The literal is split because \01 would be read as one octal escape. The length is given
    // because the text would otherwise stop at the NUL.
    QTest::newRow("NUL inside") << QByteArray("END ipv4 10.0.0.1 1 10.0.0.2 2 0 7\0"
                                              "1",
                                              37)
                                << cookie;
    // The length is judged before the fields, so the answer is about the line and not about its
    // oversized cookie.
    QTest::newRow("too long") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 "_ba + QByteArray(300, '1')
                              << "the line is too long"_ba;
}

void TestFirewallHelper::malformedRequestsAreRejected()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, problem);
    std::string why;
    // The view is built from pointer and size, so the row with a NUL inside reaches the parser
    // whole.
    QVERIFY(!protocol::parseRequest(std::string_view(line.constData(), size_t(line.size())), why));
    QCOMPARE(QByteArray::fromStdString(why), problem);
}

// In rows that are not valid, the kind and the reason only fill their columns. The test returns
// before it reads them.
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
    // REFUSED has to be followed by a reason, whereas ENDED in the next row may have nothing after
    // it.
    QTest::newRow("refused without reason") << "REFUSED "_ba << false << 0 << ""_ba;
    QTest::newRow("ended with more") << "ENDED 1"_ba << false << 0 << ""_ba;
    // A greeting read where an answer is due must not pass for one. data() is read up to a NUL, so
    // kGreeting has to cover a terminated text.
    QTest::newRow("greeting") << QByteArray(protocol::kGreeting.data()) << false << 0 << ""_ba;
    QTest::newRow("too long") << "REFUSED "_ba + QByteArray(300, 'x') << false << 0 << ""_ba;
}

void TestFirewallHelper::answersReadBack()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    const auto answer = protocol::parseAnswer(line.toStdString());
    QCOMPARE(bool(answer), valid);
    // There is no parsed answer to look into from here on.
    if (!valid)
        return;
    QFETCH(int, kind);
    QFETCH(QByteArray, reason);
    QCOMPARE(int(answer->answer), kind);
    QCOMPARE(QByteArray::fromStdString(answer->reason), reason);
    // Writing the parsed answer again must give the same line, so the two ends of the pipe agree
    // on the format.
    QCOMPARE(QByteArray::fromStdString(protocol::answerLine(answer->answer, answer->reason)), line);
}

void TestFirewallHelper::helperAnswersEveryLineAndGoesOn()
{
    // One process gets all the lines below, so each correct answer also shows that the bad line
    // before it did not stop the helper or leave bytes behind.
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
    QCOMPARE(helper.ask("END ipv6 ::1 1 ::1 2 0 1\n"), "GONE"_ba);
    // The same address as in the line before, spelled differently. It is refused as text, where
    // the accepted spelling got as far as GONE.
    QCOMPARE(helper.ask("END ipv6 ::1 1 0::1 2 0 1\n"),
             "BAD an address is not an IPv6 address as inet_ntop writes it"_ba);
    // Input that ends inside a line is answered, then the helper exits.
    helper.ask("END ipv4 127.0.0.1 1", false);
    // Without a newline the helper is still waiting for the rest. Closing its input is what brings
    // the answer read next.
    helper.closeInput();
    QCOMPARE(helper.nextLine(), "BAD the input ended inside a request"_ba);
    // Bad requests do not count as a failure of the helper: it still exits with 0.
    QCOMPARE(helper.exitCodeAtEndOfInput(), 0);
}

void TestFirewallHelper::helperEndsARealConnection_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("overIpv6");
    QTest::addColumn<int>("family");
    QTest::newRow("ipv4") << u"127.0.0.7"_s << false << int(Family::Ipv4);
    // The server address is that of the first row. Only the IPv6 socket makes the kernel list it
    // as another kind.
    QTest::newRow("ipv4-mapped") << u"127.0.0.7"_s << true << int(Family::Ipv4MappedIpv6);
    QTest::newRow("ipv6") << u"::1"_s << true << int(Family::Ipv6);
}

void TestFirewallHelper::helperEndsARealConnection()
{
    SKIP_UNLESS_ROOT();
    QFETCH(QString, server);
    QFETCH(bool, overIpv6);
    QFETCH(int, family);
    // Two connections to the same server address, so that ending by address alone would show up as
    // a broken second one.
    LoopbackConnection blacklisted(server, overIpv6);
    LoopbackConnection other(server, overIpv6);
    QVERIFY2(blacklisted.isOpen(), qPrintable(blacklisted.error()));
    QVERIFY2(other.isOpen(), qPrintable(other.error()));
    // The table is read after both connections are open. The row supplies the client's port and
    // the cookie, which the test could not make up.
    const auto row = blacklisted.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    // Makes sure the connection is of the kind the row is meant to cover before anything is ended.
    QCOMPARE(int(row->socket.family), family);

    HelperProcess helper;
    // Kept so that exactly the same bytes can be sent twice, first for ENDED and then for GONE.
    const QByteArray request = QByteArray::fromStdString(protocol::requestLine(row->socket));
    QCOMPARE(helper.ask(request + '\n'), "ENDED"_ba);
    // The socket ended is the client's, so the server learns of it through the reset.
    QVERIFY2(blacklisted.serverSeesReset(), "the peer sees the connection reset");
    QVERIFY2(other.carriesData(), "the other connection between the same addresses goes on");
    // Asked again, the socket is no more.
    QCOMPARE(helper.ask(request + '\n'), "GONE"_ba);
    QCOMPARE(helper.exitCodeAtEndOfInput(), 0);
}

void TestFirewallHelper::helperLeavesASocketWhoseCookieDiffers_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("ipv4") << u"127.0.0.7"_s;
    QTest::newRow("ipv6") << u"::1"_s;
}

void TestFirewallHelper::helperLeavesASocketWhoseCookieDiffers()
{
    SKIP_UNLESS_ROOT();
    QFETCH(QString, server);
    LoopbackConnection connection(server, false);
    QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
    // A copy that can be changed: the test alters its cookie below and leaves the addresses and
    // ports as they are.
    auto row = connection.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    // The same ends, another cookie: a socket that was closed and whose
    // ports were taken again by a new one.
    row->socket.cookie += 1;
    // The altered request is well formed and its ends do exist, so GONE can only come from the
    // cookie not matching.
    HelperProcess helper;
    QCOMPARE(helper.ask(QByteArray::fromStdString(protocol::requestLine(row->socket)) + '\n'),
             "GONE"_ba);
    // GONE alone would not prove that the connection was spared, so data is sent over it as well.
    QVERIFY2(connection.carriesData(), "the connection goes on");
}

QTEST_GUILESS_MAIN(TestFirewallHelper)
#include "tst_firewall_helper.moc"
