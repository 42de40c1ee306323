#include "platform/linux/dbus/freedesktop_notifications.h"
#include "support/event_deadline.h"
#include "support/fake_notification_server.h"
#include "support/private_bus.h"
#include "support/required_input.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const DesktopNotifications::Notice kNotice{u"Brindle found 1 problem"_s,
                                           u"The Active Agent found /tmp/<b>R&D</b>.exe."_s,
                                           u"Show Scan Results"_s};

// Counts what the code under test logs about notifications.
QStringList g_logged;
void recordLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(u"Desktop notifications"_s))
        g_logged.append(message);
}

// Listens to the choices that reach a connection, from any sender. The
// connection hands each message to all its listeners at once, so once the
// probe has seen a choice and the events handed out are delivered, the
// program has had it too.
class ChoiceProbe : public QObject {
    Q_OBJECT
public:
    explicit ChoiceProbe(QDBusConnection bus)
    {
        bus.connect(QString(), u"/org/freedesktop/Notifications"_s,
                    u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s, this,
                    SLOT(onChoice(uint, QString)));
    }
    bool waitForChoices(int count)
    {
        const bool seen = waitUntil([&] { return m_choices >= count; });
        QCoreApplication::sendPostedEvents();
        return seen;
    }

private Q_SLOTS:
    void onChoice(uint, const QString &) { ++m_choices; }

private:
    int m_choices = 0;
};

} // namespace

class FreedesktopNotificationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noticeAsTheServerOffersIt_data();
    void noticeAsTheServerOffersIt();
    void onlyTheServersChoiceOfOurNoticeCounts();
    void withoutAServiceNothingIsShownAndOneLineLogged();
    void withoutABusOneLineLogged();

private:
    std::unique_ptr<PrivateBus> m_bus;
    QtMessageHandler m_previousHandler = nullptr;
};

void FreedesktopNotificationsTest::initTestCase()
{
    if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
        BRINDLE_SKIP_UNLESS_CI("dbus-daemon is not installed");
}

void FreedesktopNotificationsTest::init()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->isRunning(), "the private bus did not start");
    g_logged.clear();
    m_previousHandler = qInstallMessageHandler(recordLog);
}

void FreedesktopNotificationsTest::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
    m_bus.reset();
}

void FreedesktopNotificationsTest::noticeAsTheServerOffersIt_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("body");

    const QStringList showResults{u"default"_s, u"Show Scan Results"_s};
    QTest::newRow("actions, plain body")
        << QStringList{u"actions"_s, u"body"_s} << showResults << kNotice.body;
    // Read as markup, the file name's "<b>" and "&" would be taken for markup.
    QTest::newRow("actions, markup body")
        << QStringList{u"actions"_s, u"body"_s, u"body-markup"_s} << showResults
        << u"The Active Agent found /tmp/&lt;b&gt;R&amp;D&lt;/b&gt;.exe."_s;
    QTest::newRow("no actions") << QStringList{u"body"_s} << QStringList() << kNotice.body;
}

void FreedesktopNotificationsTest::noticeAsTheServerOffersIt()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, actions);
    QFETCH(QString, body);

    FakeNotificationServer server(m_bus->connect(u"server"_s), capabilities);
    QVERIFY(server.isServing());
    FreedesktopNotifications notifications(m_bus->connect(u"program"_s));
    notifications.notify(kNotice);
    notifications.notify(kNotice); // the capabilities are asked once, the notice sent twice
    QVERIFY(server.waitForNotices(2));
    const FakeNotificationServer::Received &notice = server.received().first();
    QCOMPARE(notice.appName, u"Brindle Antivirus and Antispyware"_s);
    QCOMPARE(notice.appIcon, u"brindle"_s);
    QCOMPARE(notice.summary, kNotice.summary);
    QCOMPARE(notice.body, body);
    QCOMPARE(notice.actions, actions);
    QCOMPARE(notice.hints.value(u"desktop-entry"_s).toString(), u"brindle"_s);
    QCOMPARE(notice.hints.value(u"urgency"_s).value<uchar>(), uchar(1));
    QCOMPARE(server.received().last().body, body);
    QVERIFY(g_logged.isEmpty());
}

void FreedesktopNotificationsTest::onlyTheServersChoiceOfOurNoticeCounts()
{
    FakeNotificationServer server(m_bus->connect(u"server"_s), {u"actions"_s, u"body"_s});
    QDBusConnection program = m_bus->connect(u"program"_s);
    // Sees every choice that reaches the program's connection, whoever sent
    // it, in the order the program gets them.
    ChoiceProbe probe(program);
    FreedesktopNotifications notifications(program);
    QSignalSpy chosen(&notifications, &DesktopNotifications::actionChosen);
    notifications.notify(kNotice);
    QVERIFY(server.waitForNotices(1));
    const uint id = server.received().first().id;

    // Another program on the bus claims the user chose the notice.
    QDBusConnection intruder = m_bus->connect(u"intruder"_s);
    intruder.send(QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s,
                                             u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s)
                  << id << u"default"_s);
    QVERIFY(probe.waitForChoices(1));
    server.invokeAction(id, u"other"_s);       // not the notice's action
    server.invokeAction(id + 7, u"default"_s); // not our notice
    server.invokeAction(id, u"default"_s);
    QVERIFY(probe.waitForChoices(4));
    QCOMPARE(chosen.count(), 1);

    // A closed notice has no action any more.
    server.close(id);
    server.invokeAction(id, u"default"_s);
    QVERIFY(probe.waitForChoices(5));
    QCOMPARE(chosen.count(), 1);
}

void FreedesktopNotificationsTest::withoutAServiceNothingIsShownAndOneLineLogged()
{
    FreedesktopNotifications notifications(m_bus->connect(u"program"_s));
    notifications.notify(kNotice);
    QVERIFY(waitUntil([] { return !g_logged.isEmpty(); }));
    notifications.notify(kNotice);
    // A service that comes later is used; the failure before it was told once.
    FakeNotificationServer server(m_bus->connect(u"server"_s), {u"body"_s});
    notifications.notify(kNotice);
    QVERIFY(server.waitForNotices(1));
    QCOMPARE(server.received().size(), 1);
    QCOMPARE(g_logged.size(), 1);
}

void FreedesktopNotificationsTest::withoutABusOneLineLogged()
{
    FreedesktopNotifications notifications(QDBusConnection(u"not connected"_s));
    notifications.notify(kNotice);
    notifications.notify(kNotice);
    QCOMPARE(g_logged.size(), 1);
}

QTEST_GUILESS_MAIN(FreedesktopNotificationsTest)
#include "tst_freedesktop_notifications.moc"
