#include "support/fake_notification_server.h"

#include "support/event_deadline.h"

#include <QDBusMessage>

namespace brindle::test {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus, QStringList capabilities)
    : m_bus(std::move(bus)), m_capabilities(std::move(capabilities))
{
    m_serving = m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

bool FakeNotificationServer::waitForNotices(qsizetype count)
{
    return waitUntil([&] { return m_received.size() >= count; });
}

void FakeNotificationServer::invokeAction(uint id, const QString &actionKey)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_bus.send(signal);
}

void FakeNotificationServer::close(uint id)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
    signal << id << 2u; // dismissed by the user
    m_bus.send(signal);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString &appName, uint, const QString &appIcon,
                                    const QString &summary, const QString &body,
                                    const QStringList &actions, const QVariantMap &hints, int)
{
    const uint id = uint(m_received.size()) + 1;
    m_received.append({id, appName, appIcon, summary, body, actions, hints});
    Q_EMIT noticeReceived();
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    close(id);
}

} // namespace brindle::test
