#include "core/settings_store.h"
#include "livehelp/server_address_refresh.h"
#include "support/event_deadline.h"
#include "support/http_test_server.h"
#include "support/minisign_tool.h"
#include "support/required_input.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"
#include "update/update_server.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::Prompts;
using brindle::ServerAddressRefresh;
using brindle::SettingsStore;
using brindle::UpdateServer;
using brindle::test::HttpTestServer;
using brindle::test::MinisignKeyPair;
using brindle::test::ScriptedPrompts;
using brindle::test::TempProgramFolder;

namespace {

// An HTTP server on loopback that gives every request the same answer.
class CannedHttpServer : public QObject {
public:
    explicit CannedHttpServer(QByteArray response) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QIODevice::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n") || m_response.isNull())
                    return; // a null answer: the server keeps silent
                socket->write(m_response);
                socket->disconnectFromHost();
            });
        });
    }
    QString base() const { return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()); }
    QByteArray requestLine() const { return m_request.left(m_request.indexOf("\r\n")); }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

QByteArray answer(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestServerAddressRefresh : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void urlComesFromTheUpdateServerSetting();
    void noServerSetDoesNothing();
    void unreachableServerSaysNothing();
    void newRequestDropsThePendingOne();
    void withAKeyOnlyASignedAddress_data();
    void withAKeyOnlyASignedAddress();
};

void TestServerAddressRefresh::answers_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("address") << answer("200 OK", "chat.example.org\r\n") << u"chat.example.org"_s
                             << QString();
    QTest::newRow("dotted address") << answer("200 OK", "192.0.2.7") << u"192.0.2.7"_s << QString();
    QTest::newRow("not found") << answer("404 Not Found", "gone") << QString()
                               << u"Remote file not found"_s;
    QTest::newRow("server error") << answer("500 Internal Server Error", "") << QString()
                                  << u"Remote file not found"_s;
    QTest::newRow("a page served as the address")
        << answer("200 OK", "<html><body>hi</body></html>") << QString() << QString();
    QTest::newRow("oversized body")
        << answer("200 OK", QByteArray(5000, 'a')) << QString() << QString();
}

void TestServerAddressRefresh::answers()
{
    QFETCH(QByteArray, response);
    QFETCH(QString, address);
    QFETCH(QString, message);
    CannedHttpServer server(response);
    QNetworkAccessManager network;
    ScriptedPrompts prompts;
    ServerAddressRefresh refresh(network, prompts);
    QSignalSpy received(&refresh, &ServerAddressRefresh::addressReceived);
    refresh.refreshServerAddress(QUrl(server.base() + u"/ServerIP.txt"_s));
    QVERIFY(refresh.isPending());
    BRINDLE_TRY_VERIFY(!refresh.isPending());
    QCOMPARE(server.requestLine(), "GET /ServerIP.txt HTTP/1.1"_ba);
    QCOMPARE(received.isEmpty(), address.isEmpty());
    if (!address.isEmpty())
        QCOMPARE(received.at(0).at(0).toString(), address);
    if (message.isEmpty()) {
        QVERIFY(prompts.shown.isEmpty());
    } else {
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.at(0).text, message);
        QCOMPARE(prompts.shown.at(0).icon, Prompts::Icon::Warning);
    }
}

void TestServerAddressRefresh::urlComesFromTheUpdateServerSetting()
{
    CannedHttpServer server(answer("200 OK", "chat.example.org"));
    TempProgramFolder folder;
    SettingsStore settings(folder.path());
    settings.writeValue(UpdateServer::settingFileName(), server.base() + u"/brindle/"_s);
    QNetworkAccessManager network;
    ScriptedPrompts prompts;
    ServerAddressRefresh refresh(network, prompts);
    QSignalSpy received(&refresh, &ServerAddressRefresh::addressReceived);
    refresh.refreshServerAddress(UpdateServer(settings).serverAddressUrl());
    BRINDLE_TRY_COMPARE(received.size(), 1);
    QCOMPARE(server.requestLine(), "GET /brindle/ServerIP.txt HTTP/1.1"_ba);
}

void TestServerAddressRefresh::noServerSetDoesNothing()
{
    TempProgramFolder folder;
    SettingsStore settings(folder.path());
    QNetworkAccessManager network;
    ScriptedPrompts prompts;
    ServerAddressRefresh refresh(network, prompts);
    refresh.refreshServerAddress(UpdateServer(settings).serverAddressUrl());
    QVERIFY(!refresh.isPending());
    QVERIFY(prompts.shown.isEmpty());
}

void TestServerAddressRefresh::unreachableServerSaysNothing()
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    QNetworkAccessManager network;
    ScriptedPrompts prompts;
    ServerAddressRefresh refresh(network, prompts);
    QSignalSpy received(&refresh, &ServerAddressRefresh::addressReceived);
    refresh.refreshServerAddress(
        QUrl(u"http://127.0.0.1:"_s + QString::number(closedPort) + u"/ServerIP.txt"_s));
    BRINDLE_TRY_VERIFY(!refresh.isPending());
    QVERIFY(received.isEmpty());
    QVERIFY(prompts.shown.isEmpty());
}

void TestServerAddressRefresh::newRequestDropsThePendingOne()
{
    CannedHttpServer silent{QByteArray()};
    CannedHttpServer answering(answer("200 OK", "second.example.org"));
    QNetworkAccessManager network;
    ScriptedPrompts prompts;
    ServerAddressRefresh refresh(network, prompts);
    QSignalSpy received(&refresh, &ServerAddressRefresh::addressReceived);
    refresh.refreshServerAddress(QUrl(silent.base() + u"/ServerIP.txt"_s));
    BRINDLE_TRY_VERIFY(!silent.requestLine().isEmpty());
    refresh.refreshServerAddress(QUrl(answering.base() + u"/ServerIP.txt"_s));
    BRINDLE_TRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toString(), u"second.example.org"_s);
    QVERIFY(!refresh.isPending());
}

void TestServerAddressRefresh::withAKeyOnlyASignedAddress_data()
{
    QTest::addColumn<int>("status");       // of the address itself
    QTest::addColumn<QString>("signedAs"); // empty: no signature served
    QTest::addColumn<bool>("taken");
    QTest::newRow("signed by the publisher") << 200 << u"ServerIP.txt"_s << true;
    QTest::newRow("no signature") << 200 << QString() << false;
    QTest::newRow("signed as another file") << 200 << u"other.txt"_s << false;
    QTest::newRow("no address") << 404 << u"ServerIP.txt"_s << false;
}

void TestServerAddressRefresh::withAKeyOnlyASignedAddress()
{
    if (MinisignKeyPair::program().isEmpty())
        BRINDLE_SKIP_UNLESS_CI("minisign is not installed");
    QFETCH(int, status);
    QFETCH(QString, signedAs);
    QFETCH(bool, taken);
    const MinisignKeyPair keys;
    QVERIFY2(keys.isValid(), qPrintable(keys.error()));
    HttpTestServer server;
    const QByteArray address = "chat.example.org\r\n";
    server.serve(u"ServerIP.txt"_s, HttpTestServer::Reply{status, address});
    if (!signedAs.isEmpty())
        server.serve(u"ServerIP.txt.minisig"_s,
                     HttpTestServer::Reply{200, keys.sign(address, MinisignKeyPair::Kind::Prehashed,
                                                          QString(), signedAs)});
    TempProgramFolder folder;
    SettingsStore settings(folder.path());
    settings.writeValue(UpdateServer::settingFileName(), server.baseUrl().toString());
    folder.write(u"UpdateKey.txt"_s, keys.publicKeyFile());
    QNetworkAccessManager network;
    ScriptedPrompts prompts;
    ServerAddressRefresh refresh(network, prompts);
    QSignalSpy received(&refresh, &ServerAddressRefresh::addressReceived);

    refresh.refresh(settings);

    BRINDLE_TRY_VERIFY(!refresh.isPending());
    QCOMPARE(server.requestsFor(u"ServerIP.txt"_s), 1);
    QCOMPARE(received.size(), taken ? 1 : 0);
    // A missing address is told as without a key; a bad signature is not.
    QCOMPARE(prompts.shown.size(), status == 200 ? 0 : 1);
    QCOMPARE(settings.readValue(u"ServerIP.txt"_s),
             taken ? std::optional<QString>(u"chat.example.org"_s) : std::nullopt);
}

QTEST_GUILESS_MAIN(TestServerAddressRefresh)
#include "tst_server_address_refresh.moc"
