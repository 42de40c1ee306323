/*
 * Tests the helper process that ends TCP connections for the program, from its line protocol up to
 * real sockets in the kernel. The data-driven cases call the protocol functions directly and check
 * that what is parsed is written back as the same line. The others start the real helper through
 * HelperProcess, which reads the greeting first and then trades a request for an answer. A request
 * can end a connection only after a list of spans covering its remote address has been sent. Cases
 * that end real connections need CAP_NET_ADMIN and are skipped without it.
 */
#include "firewall/firewall_helper_protocol.h"
#include "firewall/socket_pair_process.h"
#include "platform/linux/netlink_tcp_table.h"
#include "support/event_deadline.h"
#include "support/loopback_connection.h"
#include "support/private_network.h"
#include "support/required_input.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

// Lets a TcpSocketId be a column of a QTest data table. The macro specializes a Qt template and so
// has to stand outside the namespaces.
Q_DECLARE_METATYPE(brindle::TcpSocketId)

using namespace Qt::StringLiterals;
using brindle::NetlinkTcpTable;
using brindle::TcpRow;
using brindle::TcpSocketId;
using brindle::test::LoopbackConnection;
namespace protocol = brindle::firewall_helper_protocol;

namespace {

using Family = TcpSocketId::Family;

// A colon decides for the IPv6 parser. The result is dereferenced unchecked, so the text must be a
// valid address.
brindle::IpAddress address(const char *text)
{
    return *(QByteArray(text).contains(':') ? brindle::IpAddress::parseIpv6(text)
                                            : brindle::IpAddress::parseIpv4(text));
}

const QString kHelper = QStringLiteral(BRINDLE_FIREWALL_HELPER);

// The helper as the program runs it, over a socket pair, started directly
// instead of through pkexec (or through the launcher given): lines in, one
// answer line out for each request.
class HelperProcess {
public:
    // The helper's path goes to the end of the launcher's arguments, and the first element of the
    // result is the program to run. With no launcher that is the helper itself; with {"/bin/sh",
    // "-c", script, "sh"} the shell runs and the script sees the helper as $1. The greeting is
    // read here, so that the first ask gets its own answer and not the greeting.
    explicit HelperProcess(const QStringList &launcher = {})
    {
        QStringList arguments = launcher;
        arguments.append(kHelper);
        const QString program = arguments.takeFirst();
        m_channel = brindle::startOverSocketPair(m_process, program, arguments);
        m_greeting = nextLine();
    }
    // The end of input is the helper's signal to exit, so it comes before the wait. A QProcess
    // destroyed while its process runs would kill it.
    ~HelperProcess()
    {
        closeInput();
        m_process.waitForFinished(brindle::test::deadlineMs());
    }

    QByteArray greeting() const { return m_greeting; }
    // The caller supplies the newline that ends the line. Without one the helper has no complete
    // request to answer, and awaitAnswer must be false, or the call would wait out the deadline.
    QByteArray ask(const QByteArray &bytes, bool awaitAnswer = true)
    {
        m_channel->write(bytes);
        m_channel->waitForBytesWritten(brindle::test::deadlineMs());
        return awaitAnswer ? nextLine() : QByteArray();
    }
    // Sends a list of spans, the lines "SPAN <first> <last>" given; the answer.
    QByteArray hold(const QByteArrayList &spans)
    {
        // The count comes from the list itself and so agrees with the lines sent. One span gives
        // "LIST 1", a newline and the SPAN line; an empty list gives just "LIST 0", which clears
        // what the helper holds.
        return ask("LIST " + QByteArray::number(spans.size()) + '\n' +
                   (spans.isEmpty() ? QByteArray() : spans.join('\n') + '\n'));
    }
    // The end of what the helper reads; what it writes may still be read.
    void closeInput()
    {
        // A helper that refused to start has already hung up, and the destructor calls this again
        // after cases that closed the input themselves.
        if (m_channel->state() != QLocalSocket::ConnectedState)
            return;
        // Bytes still in Qt's buffer would be lost by the shutdown. SHUT_WR closes one direction
        // alone, which keeps the helper's last answer readable.
        m_channel->waitForBytesWritten(brindle::test::deadlineMs());
        ::shutdown(int(m_channel->socketDescriptor()), SHUT_WR);
    }
    // Its exit code once its input is closed, or -1 if it did not exit.
    int exitCodeAtEndOfInput()
    {
        closeInput();
        // A crash counts the same as no exit, because the exit code means nothing unless the
        // process ended normally.
        if (!m_process.waitForFinished(brindle::test::deadlineMs()) ||
            m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QByteArray nextLine()
    {
        // Bytes may arrive in pieces, so one wake-up need not bring a whole line.
        while (!m_channel->canReadLine()) {
            // A deadline passed or a channel closed gives a text that no case expects as an
            // answer, so a silent helper makes a comparison fail instead of hanging the test.
            if (!m_channel->waitForReadyRead(brindle::test::deadlineMs()))
                return "(no answer)";
        }
        // Takes off just the newline; a carriage return before it would stay and show up in the
        // comparison.
        return m_channel->readLine().chopped(1);
    }
    qint64 processId() const { return m_process.processId(); }
    // Lets a case name the program's end of the channel under /proc.
    int channelDescriptor() const { return int(m_channel->socketDescriptor()); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    // Null until startOverSocketPair returns it in the constructor, which happens before the
    // greeting is read. This class does not delete it.
    QLocalSocket *m_channel = nullptr;
    QByteArray m_greeting;
};

// A single address is a span whose first and last address are equal.
QByteArray spanOf(const QString &address)
{
    return "SPAN " + address.toLatin1() + ' ' + address.toLatin1();
}

// Whether the process is still there: not gone, and not a zombie.
bool processRuns(qint64 pid)
{
    QFile status(u"/proc/%1/stat"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = status.readAll();
    // The process name stands in parentheses and may itself hold blanks or parentheses, so the
    // search is for the last one. In "1234 (sleep) S 1" it is at index 11, and the state letter
    // follows two places on, at 13.
    const qsizetype afterName = stat.lastIndexOf(')');
    // A process that has ended but was not yet waited for keeps its /proc entry with state Z, and
    // must count as gone.
    return afterName > 0 && stat.mid(afterName + 2, 1) != "Z";
}

// A macro and not a function, because QSKIP leaves the function it stands in, and that has to be
// the test function itself.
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
    void spanLinesReadBack_data();
    void spanLinesReadBack();
    void listLinesAreBounded_data();
    void listLinesAreBounded();
    void helperSpeaksOnlyWithTheProcessThatStartedIt_data();
    void helperSpeaksOnlyWithTheProcessThatStartedIt();
    void injectionThroughProcFdEndsNothing();
    void laterChildrenDoNotHoldTheChannel();
    void helperEndsWithTheProgram();
    void helperEndsOnlyWhatItsListsHold_data();
    void helperEndsOnlyWhatItsListsHold();
    void listeningSocketIsNotEndedInAConnectionsName();
};

// QTest runs this before the first case, so helpers started later inherit the namespace entered
// here. Failing to enter one is reported and does not stop the test.
void TestFirewallHelper::initTestCase()
{
    // The helper ends one socket named by its cookie, so the cases here touch
    // no other connection wherever they run; still, where the test may make a
    // network namespace of its own, they run there, the helper with them.
    if (const QString whyNot = brindle::test::PrivateNetwork::enter(); !whyNot.isEmpty())
        qInfo("in the machine's own network namespace: %s", qPrintable(whyNot));
}

// The fields after END are the kind, the local address and port, the remote address and port, the
// interface index and the cookie, in the order of TcpSocketId's members.
void TestFirewallHelper::wellFormedRequestsNameTheirSocket_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<TcpSocketId>("socket");
    QTest::newRow("ipv4") << "END ipv4 192.168.1.2 50000 203.0.113.9 443 0 4097"_ba
                          << TcpSocketId{Family::Ipv4, address("192.168.1.2"),
                                         50000,        address("203.0.113.9"),
                                         443,          0,
                                         4097};
    // The interface index is 2^32 - 1. The cookie is 2^64 - 2, one below the all-ones value that
    // the malformed rows refuse.
    QTest::newRow("mapped, bound to a device, the largest numbers")
        << "END ipv4-mapped 0.0.0.0 65535 255.255.255.255 1 4294967295 18446744073709551614"_ba
        << TcpSocketId{Family::Ipv4MappedIpv6,
                       address("0.0.0.0"),
                       65535,
                       address("255.255.255.255"),
                       1,
                       4294967295u,
                       18446744073709551614ull};
    // Zero is a cookie like others; the value set apart is all ones.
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
    // The same link-local address may exist on several links, so the interface index is part of
    // what names this socket.
    QTest::newRow("ipv6 link-local, bound to its interface")
        << "END ipv6 fe80::1 50000 fe80::2 22 2 9"_ba
        << TcpSocketId{Family::Ipv6, address("fe80::1"), 50000, address("fe80::2"), 22, 2, 9};
    QTest::newRow("ipv6 unspecified local end")
        << "END ipv6 :: 1 2001:db8::9 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("::"), 1, address("2001:db8::9"), 2, 0, 7};
    QTest::newRow("ipv6 with one IPv4-mapped end")
        << "END ipv6 ::ffff:127.0.0.1 1 ::1 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("127.0.0.1"), 1, address("::1"), 2, 0, 7};
    // The two spellings are one address: 1.2 is the group 0102 and 3.4 the group 0304.
    QTest::newRow("ipv6, an IPv4-compatible address as inet_ntop writes it")
        << "END ipv6 ::1.2.3.4 1 2001:db8::9 2 0 7"_ba
        << TcpSocketId{Family::Ipv6, address("::102:304"), 1, address("2001:db8::9"), 2, 0, 7};
    // inet_ntop shortens runs of at least two zero groups, so the line must spell the single one
    // out. The expected address is built from the shortened form, which the general parser takes
    // but a request may not use.
    QTest::newRow("ipv6, a lone zero group written out")
        << "END ipv6 2001:db8:0:1:1:1:1:1 1 2001:db8::9 2 0 7"_ba
        << TcpSocketId{
               Family::Ipv6, address("2001:db8::1:1:1:1:1"), 1, address("2001:db8::9"), 2, 0, 7};
    // Each field is at its greatest width, which makes 132 characters. The test function checks
    // this against kMaxLineLength, so a smaller limit would fail here.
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

// Goes both ways, from line to socket and back, so the program and the helper cannot drift apart
// in how they write a request.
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
    QVERIFY(line.size() <= qsizetype(protocol::kMaxLineLength));
}

// Besides being refused, each line must give the reason of the check that is meant to catch it. A
// line refused for something else fails the test.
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
    // Fields are split at single blanks, so a double blank adds an empty field and the count is
    // wrong.
    QTest::newRow("two blanks") << "END ipv4 10.0.0.1  1 10.0.0.2 2 0 7"_ba << fields;
    QTest::newRow("trailing blank") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7 "_ba << fields;
    QTest::newRow("tab") << "END\tipv4 10.0.0.1 1 10.0.0.2 2 0 7"_ba << fields;
    const QByteArray kinds = "the kind of socket is not ipv4, ipv4-mapped or ipv6";
    QTest::newRow("another kind") << "END ipv7 10.0.0.1 1 10.0.0.2 2 0 7"_ba << kinds;
    QTest::newRow("upper-case kind") << "END IPV6 ::1 1 ::1 2 0 7"_ba << kinds;
    const QByteArray ipv6 = "an address is not an IPv6 address as inet_ntop writes it";
    QTest::newRow("ipv6 with IPv4 addresses") << "END ipv6 10.0.0.1 1 10.0.0.2 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 upper case") << "END ipv6 2001:DB8::2 1 2001:db8::9 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 not compressed")
        << "END ipv6 2001:db8:0:0:0:0:0:2 1 2001:db8::9 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 leading zero in a group")
        << "END ipv6 2001:0db8::2 1 2001:db8::9 2 0 7"_ba << ipv6;
    // The :: stands for one zero group here, as seven groups are written out. It is the refused
    // twin of the well-formed row with the lone zero group.
    QTest::newRow("ipv6 compressing one group")
        << "END ipv6 2001:db8::1:1:1:1:1 1 2001:db8::9 2 0 7"_ba << ipv6;
    // Written out, the address is 2001:0:0:0:1:0:0:1. The longer run of three zeros is the one to
    // shorten, which gives 2001::1:0:0:1.
    QTest::newRow("ipv6 compressing the shorter run")
        << "END ipv6 2001:0:0:0:1::1 1 2001:db8::9 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 zone index") << "END ipv6 fe80::1%eth0 1 fe80::2 2 2 7"_ba << ipv6;
    QTest::newRow("ipv6 in brackets") << "END ipv6 [::1] 1 ::1 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6 with a prefix length") << "END ipv6 ::1/128 1 ::1 2 0 7"_ba << ipv6;
    // The address is ::1, for which inet_ntop does not use the dotted form.
    QTest::newRow("ipv6, embedded IPv4 where inet_ntop writes groups")
        << "END ipv6 ::0.0.0.1 1 ::1 2 0 7"_ba << ipv6;
    QTest::newRow("ipv6, IPv4-mapped in groups") << "END ipv6 ::ffff:7f00:1 1 ::1 2 0 7"_ba << ipv6;
    // Such a socket has a kind of its own, so that each socket has one way to be written.
    QTest::newRow("ipv6 whose ends are both IPv4-mapped")
        << "END ipv6 ::ffff:127.0.0.1 1 ::ffff:127.0.0.2 2 0 7"_ba
        << "an IPv6 socket with IPv4-mapped ends is written ipv4-mapped"_ba;
    QTest::newRow("ipv4-mapped written in IPv6")
        << "END ipv4-mapped ::ffff:127.0.0.1 1 ::ffff:127.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("ipv4 with an IPv6 address") << "END ipv4 ::1 1 10.0.0.2 2 0 7"_ba << addresses;
    QTest::newRow("ipv6 without a remote end")
        << "END ipv6 ::1 1 :: 2 0 7"_ba
        << "a socket without a remote address is no connection"_ba;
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
    // This is 2^32, one more than the largest index accepted above.
    QTest::newRow("interface over 32 bits") << "END ipv4 10.0.0.1 1 10.0.0.2 2 4294967296 7"_ba
                                            << "the interface index is not a 32-bit number"_ba;
    // The kernel reads all ones as "no cookie" and would end whatever
    // socket has those ends now.
    QTest::newRow("the kernel's no-cookie value")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 18446744073709551615"_ba << cookie;
    // This is 2^64. Reading it with wrap-around would give 0, which is an accepted cookie, so
    // overflow has to be refused.
    QTest::newRow("cookie over 64 bits")
        << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 18446744073709551616"_ba << cookie;
    QTest::newRow("cookie with leading zero") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 07"_ba << cookie;
    // Lines end in a bare newline, so a carriage return belongs to the last field and makes the
    // cookie no number.
    QTest::newRow("carriage return") << "END ipv4 10.0.0.1 1 10.0.0.2 2 0 7\r"_ba << cookie;
    // The length is passed because a plain string would stop at the NUL and leave a well-formed
    // request. The literal is split so that the 1 is not read as part of the octal escape.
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
    // The view is built from pointer and size, so an embedded NUL reaches the parser instead of
    // ending the line early.
    QVERIFY(!protocol::parseRequest(std::string_view(line.constData(), size_t(line.size())), why));
    QCOMPARE(QByteArray::fromStdString(why), problem);
}

// In rows that are not valid, the kind 0 and the empty reason are fillers: the test function
// returns before it fetches them.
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
    // REFUSED and BAD carry a reason, and the blank after the word promises one, so an empty
    // reason is refused.
    QTest::newRow("refused without reason") << "REFUSED "_ba << false << 0 << ""_ba;
    QTest::newRow("ended with more") << "ENDED 1"_ba << false << 0 << ""_ba;
    // The greeting is a line from the helper too, but must not pass for the answer to a request.
    QTest::newRow("greeting") << QByteArray(protocol::kGreeting.data()) << false << 0 << ""_ba;
    QTest::newRow("too long") << "REFUSED "_ba + QByteArray(300, 'x') << false << 0 << ""_ba;
    // The count has no column of its own. It is checked by writing the answer back, where a wrong
    // count would give another line.
    QTest::newRow("held") << "HELD 3"_ba << true << int(protocol::Answer::Held) << ""_ba;
    QTest::newRow("held, none") << "HELD 0"_ba << true << int(protocol::Answer::Held) << ""_ba;
    QTest::newRow("held, a leading zero") << "HELD 03"_ba << false << 0 << ""_ba;
    // One over 2^20, the same bound that holds for the count in a LIST line.
    QTest::newRow("held, over the bound") << "HELD 1048577"_ba << false << 0 << ""_ba;
    QTest::newRow("held without a count") << "HELD "_ba << false << 0 << ""_ba;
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
    QCOMPARE(QByteArray::fromStdString(
                 protocol::answerLine(answer->answer, answer->reason, answer->count)),
             line);
}

// Needs no special rights, because each request here is malformed or names a socket that does not
// exist. One helper serves all of them, so a bad line that upset its reading would spoil the
// answers after it.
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
    QCOMPARE(helper.ask("END ipv6 ::1 1 ::1 2 0 1\n"), "GONE"_ba);
    // 0::1 is the same address as ::1 in another spelling, and the helper applies the same strict
    // form as the parser tests.
    QCOMPARE(helper.ask("END ipv6 ::1 1 0::1 2 0 1\n"),
             "BAD an address is not an IPv6 address as inet_ntop writes it"_ba);
    // Input that ends inside a line is answered, then the helper exits.
    helper.ask("END ipv4 127.0.0.1 1", false);
    // The fragment sent has no newline, so its answer comes only when the input ends. Closing one
    // direction leaves that answer to be read.
    helper.closeInput();
    QCOMPARE(helper.nextLine(), "BAD the input ended inside a request"_ba);
    // Malformed requests are answered and do not count as a failure of the helper, so its exit
    // code stays 0.
    QCOMPARE(helper.exitCodeAtEndOfInput(), 0);
}

void TestFirewallHelper::helperEndsARealConnection_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("overIpv6");
    QTest::addColumn<int>("family");
    QTest::newRow("ipv4") << u"127.0.0.7"_s << false << int(Family::Ipv4);
    // An IPv4 server address reached through an IPv6 socket gives the mapped kind, which the test
    // confirms from the kernel's row before it uses the socket.
    QTest::newRow("ipv4-mapped") << u"127.0.0.7"_s << true << int(Family::Ipv4MappedIpv6);
    QTest::newRow("ipv6") << u"::1"_s << true << int(Family::Ipv6);
}

void TestFirewallHelper::helperEndsARealConnection()
{
    SKIP_UNLESS_ROOT();
    QFETCH(QString, server);
    QFETCH(bool, overIpv6);
    QFETCH(int, family);
    LoopbackConnection blacklisted(server, overIpv6);
    // This connection has the same remote address, which the list sent below covers. That it lives
    // on shows that the request picks the socket and the list merely permits it.
    LoopbackConnection other(server, overIpv6);
    QVERIFY2(blacklisted.isOpen(), qPrintable(blacklisted.error()));
    QVERIFY2(other.isOpen(), qPrintable(other.error()));
    // The cookie is the kernel's own, so the row has to be read while the connection is open and
    // before the request is written.
    const auto row = blacklisted.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    QCOMPARE(int(row->socket.family), family);

    HelperProcess helper;
    // Without a list that holds the remote address the helper would refuse the request below.
    QCOMPARE(helper.hold({spanOf(server)}), "HELD 1"_ba);
    const QByteArray request = QByteArray::fromStdString(protocol::requestLine(row->socket));
    QCOMPARE(helper.ask(request + '\n'), "ENDED"_ba);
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
    auto row = connection.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    // The same ends, another cookie: a socket that was closed and whose
    // ports were taken again by a new one.
    row->socket.cookie += 1;
    HelperProcess helper;
    // The address is on the list, so the GONE that follows can come only from the cookie and not
    // from a missing entry.
    QCOMPARE(helper.hold({spanOf(server)}), "HELD 1"_ba);
    QCOMPARE(helper.ask(QByteArray::fromStdString(protocol::requestLine(row->socket)) + '\n'),
             "GONE"_ba);
    QVERIFY2(connection.carriesData(), "the connection goes on");
}

void TestFirewallHelper::spanLinesReadBack_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("problem"); // empty for a line that is read
    const QByteArray form = "an address of a span is not written as the program writes it";
    const QByteArray fields = "not a span: SPAN and two addresses, one blank apart";
    QTest::newRow("one IPv4 address") << "SPAN 203.0.113.9 203.0.113.9"_ba
                                      << ""_ba;
    QTest::newRow("an IPv4 block") << "SPAN 192.0.2.0 192.0.2.255"_ba
                                   << ""_ba;
    QTest::newRow("IPv6") << "SPAN 2001:db8:: 2001:db8:ffff:ffff:ffff:ffff:ffff:ffff"_ba
                          << ""_ba;
    QTest::newRow("from IPv6 into IPv4") << "SPAN :: 255.255.255.255"_ba
                                         << ""_ba;
    QTest::newRow("everything") << "SPAN :: ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"_ba
                                << ""_ba;
    // Equal ends make a span of one address, as in the first row; an end just one lower is
    // refused.
    QTest::newRow("ends before it starts") << "SPAN 203.0.113.9 203.0.113.8"_ba
                                           << "a span ends before it starts"_ba;
    // In a span an IPv4 address has the dotted form alone. This differs from an ipv6 request,
    // where a mapped end keeps its ::ffff: prefix.
    QTest::newRow("IPv4-mapped written as IPv6") << "SPAN ::ffff:1.2.3.4 1.2.3.4"_ba << form;
    QTest::newRow("IPv6 upper case") << "SPAN 2001:DB8:: 2001:db8::1"_ba << form;
    QTest::newRow("a block in CIDR form") << "SPAN 192.0.2.0/24 192.0.2.255"_ba << form;
    QTest::newRow("one address") << "SPAN 192.0.2.1"_ba << fields;
    QTest::newRow("another word") << "END 192.0.2.1 192.0.2.1"_ba << fields;
    QTest::newRow("too long") << "SPAN "_ba + QByteArray(300, '1') << "the line is too long"_ba;
}

// The reason must be empty exactly when a span is returned, and a span that was read must be
// written back as the same line.
void TestFirewallHelper::spanLinesReadBack()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, problem);
    std::string why;
    const auto span = protocol::parseSpanLine(line.toStdString(), why);
    QCOMPARE(QByteArray::fromStdString(why), problem);
    QCOMPARE(bool(span), problem.isEmpty());
    if (span)
        QCOMPARE(QByteArray::fromStdString(protocol::spanLine(*span)), line);
}

void TestFirewallHelper::listLinesAreBounded_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count"); // -1 for a line that is refused
    QTest::newRow("none") << "LIST 0"_ba << 0;
    // The bound is 2^20 spans and is itself allowed; the next row is one over it.
    QTest::newRow("the most") << "LIST 1048576"_ba << 1048576;
    QTest::newRow("one more") << "LIST 1048577"_ba << -1;
    QTest::newRow("a leading zero") << "LIST 01"_ba << -1;
    QTest::newRow("negative") << "LIST -1"_ba << -1;
    QTest::newRow("no count") << "LIST "_ba << -1;
}

void TestFirewallHelper::listLinesAreBounded()
{
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    // This looks at the kind of line and not at the count, so lines with a bad count are list
    // lines as well and get their own reason from parseListLine.
    QVERIFY(protocol::isListLine(line.toStdString()));
    std::string problem;
    const auto parsed = protocol::parseListLine(line.toStdString(), problem);
    QCOMPARE(parsed ? int(*parsed) : -1, count);
    QCOMPARE(problem.empty(), count >= 0);
}

void TestFirewallHelper::helperSpeaksOnlyWithTheProcessThatStartedIt_data()
{
    QTest::addColumn<bool>("overPipes");
    QTest::addColumn<QStringList>("launcher");
    QTest::addColumn<QByteArray>("problem");
    // Any process of the user may open a pipe's end again through
    // /proc/<program>/fd: the helper is not to be spoken to over one.
    QTest::newRow("over pipes") << true << QStringList()
                                << "standard input is not a Unix stream socket"_ba;
    // The shell forks the helper: its parent is not who made the pair.
    QTest::newRow("a socket pair another process made")
        << false << QStringList{u"/bin/sh"_s, u"-c"_s, uR"("$1"; exit $?)"_s, u"sh"_s}
        << "the socket's other end is not the process that started the helper"_ba;
    // With exec the helper takes the shell's place and keeps its parent, so that check is met and
    // the redirected output alone is at fault.
    QTest::newRow("standard output elsewhere")
        << false << QStringList{u"/bin/sh"_s, u"-c"_s, uR"(exec "$1" > /dev/null)"_s, u"sh"_s}
        << "standard output is not the socket of standard input"_ba;
}

void TestFirewallHelper::helperSpeaksOnlyWithTheProcessThatStartedIt()
{
    QFETCH(bool, overPipes);
    QFETCH(QStringList, launcher);
    QFETCH(QByteArray, problem);
    QProcess pipes;
    std::unique_ptr<HelperProcess> paired;
    // Points at whichever process the row starts, so the checks at the end are the same for both
    // ways.
    QProcess *process = &pipes;
    QByteArray said;
    if (overPipes) {
        // QProcess gives its child pipes by default, which is the case this row wants.
        pipes.start(kHelper, {});
        QVERIFY(pipes.waitForFinished(brindle::test::deadlineMs()));
        said = pipes.readAllStandardOutput();
    } else {
        paired = std::make_unique<HelperProcess>(launcher);
        process = &paired->process();
        QVERIFY(process->waitForFinished(brindle::test::deadlineMs()));
        // A helper that refuses sends no greeting, so this is the "(no answer)" text from
        // nextLine.
        said = paired->greeting();
    }
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    // Refusing is an orderly exit with code 1 and one reason on standard error, behind the
    // helper's path.
    QCOMPARE(process->exitCode(), 1);
    QVERIFY2(!said.startsWith("READY"), said.constData());
    QCOMPARE(process->readAllStandardError().trimmed(), kHelper.toLocal8Bit() + ": " + problem);
}

void TestFirewallHelper::injectionThroughProcFdEndsNothing()
{
    SKIP_UNLESS_ROOT();
    LoopbackConnection victim(u"127.0.0.7"_s, false);
    QVERIFY2(victim.isOpen(), qPrintable(victim.error()));
    const auto row = victim.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    const QByteArray request = QByteArray::fromStdString(protocol::requestLine(row->socket));
    HelperProcess helper;
    QCOMPARE(helper.greeting(), QByteArray(protocol::kGreeting.data()));
    // The list permits ending the victim, so nothing but the closed way in keeps the intruder's
    // request from working.
    QCOMPARE(helper.hold({spanOf(u"127.0.0.7"_s)}), "HELD 1"_ba);

    // Another process writes a request into the program's end and the
    // helper's: neither can be opened.
    const QList<std::pair<qint64, int>> ends = {{qint64(::getpid()), helper.channelDescriptor()},
                                                {helper.processId(), STDIN_FILENO}};
    for (const auto &[pid, fd] : ends) {
        QProcess intruder;
        // The request, process id and descriptor go in as arguments and become $1, $2 and $3, so
        // the shell does not interpret their text.
        intruder.start(u"/bin/sh"_s,
                       {u"-c"_s, uR"(printf '%s\n' "$1" > "/proc/$2/fd/$3")"_s, u"sh"_s,
                        QString::fromLatin1(request), QString::number(pid), QString::number(fd)});
        QVERIFY(intruder.waitForFinished(brindle::test::deadlineMs()));
        QVERIFY2(intruder.exitCode() != 0, "the intruder could not open the socket");
        // This is the system's text for ENXIO, which Linux gives for opening a socket by its path.
        // Another error, such as a missing file, would not prove the point.
        QVERIFY2(intruder.readAllStandardError().contains("No such device or address"),
                 "a socket cannot be opened through /proc");
    }
    // Has to be checked before the test's own request below, which does end the connection.
    QVERIFY2(victim.carriesData(), "the connection goes on");
    // The helper heard nothing from them: its next answer is to our request.
    QCOMPARE(helper.ask(request + '\n'), "ENDED"_ba);
    QVERIFY(victim.serverSeesReset());
}

// Starts an unrelated child while the channel is open and looks through the child's descriptors
// for a socket. The listing is what decides: closeInput shuts the socket down whoever else holds
// it, so the exit code alone would not show an inherited descriptor.
void TestFirewallHelper::laterChildrenDoNotHoldTheChannel()
{
    HelperProcess helper;
    QCOMPARE(helper.greeting(), QByteArray(protocol::kGreeting.data()));
    QProcess child;
    child.start(u"/bin/sleep"_s, {u"600"_s});
    QVERIFY(child.waitForStarted(brindle::test::deadlineMs()));
    const QDir descriptors(u"/proc/%1/fd"_s.arg(child.processId()));
    // Sockets, pipes and devices are neither files nor directories to QDir, so QDir::System is
    // needed to have them listed.
    for (const QFileInfo &fd : descriptors.entryInfoList(QDir::NoDotAndDotDot | QDir::System))
        QVERIFY2(!fd.symLinkTarget().contains(u"socket:"_s) &&
                     !QFile::symLinkTarget(fd.filePath()).contains(u"socket:"_s),
                 qPrintable(fd.fileName()));
    child.kill();
    child.waitForFinished(brindle::test::deadlineMs());
    QCOMPARE(helper.exitCodeAtEndOfInput(), 0);
}

void TestFirewallHelper::helperEndsWithTheProgram()
{
    // A stand-in program starts the helper over a socket pair, and another
    // process holds the program's end as a writer once held the pipe; the
    // program is killed. The helper ends with it all the same.
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        BRINDLE_SKIP_UNLESS_CI("python3 is not installed");
    QProcess program;
    // The script closes its copy of the helper's end, waits for the greeting and hands its own end
    // to a sleeping process in a new session. It prints both process ids and then blocks on its
    // standard input, so it stays alive until it is killed.
    program.start(python, {u"-c"_s, uR"(import socket, subprocess, sys
mine, theirs = socket.socketpair()
helper = subprocess.Popen([sys.argv[1]], stdin=theirs, stdout=theirs)
theirs.close()
assert mine.recv(100).startswith(b'READY')
holder = subprocess.Popen(['sleep', '600'], pass_fds=[mine.fileno()], start_new_session=True)
print(helper.pid, holder.pid, flush=True)
sys.stdin.read()
)"_s,
                           kHelper});
    QVERIFY(program.waitForReadyRead(brindle::test::deadlineMs()));
    const QList<QByteArray> pids = program.readLine().trimmed().split(' ');
    QCOMPARE(pids.size(), 2);
    const qint64 helperPid = pids.at(0).toLongLong();
    const pid_t holderPid = pid_t(pids.at(1).toLongLong());
    // Without this, a helper that had ended early would pass for one that ended with the program.
    QVERIFY(processRuns(helperPid));
    program.kill();
    QVERIFY(program.waitForFinished(brindle::test::deadlineMs()));
    // The result is kept and checked last, so that a helper that stays does not leave the sleeping
    // process behind when the check returns early.
    const bool helperEnded = brindle::test::waitUntil([&] { return !processRuns(helperPid); });
    // The holder must still be there: had it gone, its end of the socket would be closed, and a
    // plain end of input could explain why the helper ended.
    QVERIFY(processRuns(holderPid));
    ::kill(holderPid, SIGKILL);
    QVERIFY2(helperEnded, "the helper ended with the program that started it");
}

void TestFirewallHelper::helperEndsOnlyWhatItsListsHold_data()
{
    QTest::addColumn<QByteArrayList>("lists"); // each sent whole, in turn
    QTest::addColumn<QByteArrayList>("held");  // the answer to each
    QTest::addColumn<QByteArray>("answer");
    const QByteArray unlisted =
        "REFUSED its remote address is on none of the program's loaded blacklists";
    QTest::newRow("no list yet") << QByteArrayList() << QByteArrayList() << unlisted;
    QTest::newRow("another address") << QByteArrayList{"LIST 1\nSPAN 127.0.0.8 127.0.0.8\n"}
                                     << QByteArrayList{"HELD 1"} << unlisted;
    QTest::newRow("the address") << QByteArrayList{"LIST 2\nSPAN ::1 ::1\n"
                                                   "SPAN 127.0.0.7 127.0.0.7\n"}
                                 << QByteArrayList{"HELD 2"} << "ENDED"_ba;
    QTest::newRow("inside a span") << QByteArrayList{"LIST 1\nSPAN 127.0.0.4 127.0.0.9\n"}
                                   << QByteArrayList{"HELD 1"} << "ENDED"_ba;
    QTest::newRow("a list replaced by another")
        << QByteArrayList{"LIST 1\nSPAN 127.0.0.7 127.0.0.7\n", "LIST 1\nSPAN ::1 ::1\n"}
        << QByteArrayList{"HELD 1", "HELD 1"} << unlisted;
    QTest::newRow("a list emptied")
        << QByteArrayList{"LIST 1\nSPAN 127.0.0.7 127.0.0.7\n", "LIST 0\n"}
        << QByteArrayList{"HELD 1", "HELD 0"} << unlisted;
    // The first span is well formed and covers the address, yet one bad line drops the whole list.
    QTest::newRow("a malformed list holds nothing")
        << QByteArrayList{"LIST 2\nSPAN 127.0.0.7 127.0.0.7\nSPAN 127.0.0.7\n"}
        << QByteArrayList{"BAD not a span: SPAN and two addresses, one blank apart"} << unlisted;
    QTest::newRow("a list cut by a long line holds nothing")
        << QByteArrayList{"LIST 2\nSPAN 127.0.0.7 127.0.0.7\nSPAN " + QByteArray(500, '1') + '\n'}
        << QByteArrayList{"BAD the line is too long"} << unlisted;
    // The count is refused on the LIST line itself, so the answer comes without a single SPAN line
    // being sent.
    QTest::newRow("a list over the bound")
        << QByteArrayList{"LIST 1048577\n"}
        << QByteArrayList{"BAD the count of spans is not a number up to 1048576"} << unlisted;
}

void TestFirewallHelper::helperEndsOnlyWhatItsListsHold()
{
    SKIP_UNLESS_ROOT();
    QFETCH(QByteArrayList, lists);
    QFETCH(QByteArrayList, held);
    QFETCH(QByteArray, answer);
    LoopbackConnection connection(u"127.0.0.7"_s, false);
    QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
    const auto row = connection.clientRow(NetlinkTcpTable().read().rows);
    QVERIFY(row);
    HelperProcess helper;
    // One ask per list, however many lines it has, because the helper answers when the list is
    // complete or has failed. In the row without lists the loop does nothing.
    for (qsizetype i = 0; i < lists.size(); ++i)
        QCOMPARE(helper.ask(lists.at(i)), held.at(i));
    QCOMPARE(helper.ask(QByteArray::fromStdString(protocol::requestLine(row->socket)) + '\n'),
             answer);
    // The outcome is checked on the connection as well, so an answer that does not match what
    // happened to the socket is caught.
    if (answer == "ENDED")
        QVERIFY(connection.serverSeesReset());
    else
        QVERIFY2(connection.carriesData(), "the connection goes on");
}

void TestFirewallHelper::listeningSocketIsNotEndedInAConnectionsName()
{
    // Asked for a connection that is not there, the kernel answers with the
    // socket listening on its local port: a request with the listener's
    // cookie and a blacklisted remote address names the listener.
    SKIP_UNLESS_ROOT();
    LoopbackConnection connection(u"127.0.0.7"_s, false);
    QVERIFY2(connection.isOpen(), qPrintable(connection.error()));
    // The port tells this connection's listener from others on the machine, and the lambda serves
    // again to look for it after the request.
    const auto isListener = [&](const TcpRow &row) {
        return row.state == TcpRow::Listen && row.socket.localPort == connection.serverPort();
    };
    const QList<TcpRow> rows = NetlinkTcpTable().read().rows;
    const auto listener = std::find_if(rows.cbegin(), rows.cend(), isListener);
    QVERIFY(listener != rows.cend());
    // Keeps the listener's family, local port, interface and cookie and replaces the rest. A
    // listener has no remote end, and a request with an empty remote address would already be
    // refused as malformed.
    TcpSocketId named = listener->socket;
    named.localAddress = address("127.0.0.7");
    named.remoteAddress = address("203.0.113.9");
    named.remotePort = 443;
    HelperProcess helper;
    // The invented remote address is put on the list, so the refusal below is about the kind of
    // socket and not about the blacklist.
    QCOMPARE(helper.hold({spanOf(u"203.0.113.9"_s)}), "HELD 1"_ba);
    QCOMPARE(helper.ask(QByteArray::fromStdString(protocol::requestLine(named)) + '\n'),
             "REFUSED the socket so named is no connection"_ba);
    const QList<TcpRow> after = NetlinkTcpTable().read().rows;
    QVERIFY2(std::any_of(after.cbegin(), after.cend(), isListener), "the listener goes on");
    QVERIFY(connection.carriesData());
}

QTEST_GUILESS_MAIN(TestFirewallHelper)
#include "tst_firewall_helper.moc"
