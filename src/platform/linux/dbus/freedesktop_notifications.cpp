/*
 * Sends notices to the session bus's notification service and reports a click on one of them as
 * actionChosen. While no capabilities are held, notify first asks the service for them and sends
 * when they arrive; later notices go straight to send. Bus calls are asynchronous, their replies
 * handled by watchers on the event loop. The id in a Notify reply goes into m_shown, by which the
 * signal slots know this object's notices. A failed Notify drops the capabilities, so the next
 * notice asks again.
 */
#include "platform/linux/dbus/freedesktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace brindle {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The key of the action a server runs when the notice itself is clicked.
const QString kDefaultAction = QStringLiteral("default");
// The notification specification types the urgency hint as a byte; an int constant would travel as
// a different D-Bus type.
constexpr uchar kNormalUrgency = 1;
constexpr int kServerChosenTimeout = -1;

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(FreedesktopNotifications::serviceName(), kPath,
                                          kInterface, method);
}

} // namespace

QString FreedesktopNotifications::serviceName()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject *parent)
    : DesktopNotifications(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Naming the service makes the bus connection take these signals only
    // from whoever owns that name, not from any other program on the bus.
    m_bus.connect(serviceName(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotifications::notify(const Notice &notice)
{
    if (!m_bus.isConnected()) {
        reportUnavailable(QStringLiteral("no session bus"));
        return;
    }
    if (m_capabilities)
        send(notice);
    else
        askCapabilitiesThenSend(notice);
}

void FreedesktopNotifications::askCapabilitiesThenSend(const Notice &notice)
{
    // As a child of this object the watcher dies with it, so no reply reaches the lambda
    // afterwards. Notices that come before the first answer each make a query of their own.
    auto *watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(serviceCall(QStringLiteral("GetCapabilities"))), this);
    // The notice is captured by value, because the caller's reference may be gone when the reply
    // comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                if (reply.isError()) {
                    // m_capabilities stays empty here: this notice is dropped, not queued, and the
                    // next one asks again.
                    reportUnavailable(reply.error().message());
                    return;
                }
                m_capabilities = reply.value();
                send(notice);
            });
}

void FreedesktopNotifications::send(const Notice &notice)
{
    // Needs m_capabilities to be set: notify checks it and the reply handler fills it before
    // calling here.
    const QStringList &capabilities = *m_capabilities;
    QStringList actions;
    // The list alternates key and label, so one action takes two entries: "default", then the
    // label.
    if (capabilities.contains(QStringLiteral("actions")) && !notice.actionLabel.isEmpty())
        actions << kDefaultAction << notice.actionLabel;
    // A server that reads markup would take "<" or "&" in a file name for it.
    const QString body = capabilities.contains(QStringLiteral("body-markup"))
                             ? notice.body.toHtmlEscaped()
                             : notice.body;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("brindle")},
                            {QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency)}};
    QDBusMessage call = serviceCall(QStringLiteral("Notify"));
    // Order and types must match Notify's signature: application name, id of the notice to replace
    // (0 for a new one), icon, summary, body, actions, hints, timeout. The u suffix matters, as a
    // plain 0 would be marshalled as a signed integer.
    call << QStringLiteral("Brindle Antivirus and Antispyware") << 0u << QStringLiteral("brindle")
         << notice.summary << body << actions << hints << kServerChosenTimeout;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *sent) {
                sent->deleteLater();
                const QDBusPendingReply<uint> reply = *sent;
                if (reply.isError()) {
                    // The service may have gone, or another taken its place: ask
                    // the next one what it offers.
                    m_capabilities.reset();
                    reportUnavailable(reply.error().message());
                    return;
                }
                m_shown.insert(reply.value());
            });
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    // An id that is not in m_shown belongs to no notice known here and is ignored. A click leaves
    // the id in the set; onNotificationClosed takes it out.
    if (m_shown.contains(id) && actionKey == kDefaultAction)
        Q_EMIT actionChosen();
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

void FreedesktopNotifications::reportUnavailable(const QString &reason)
{
    // Nothing resets the flag, so later failures stay silent for this object's life, even when
    // their reason differs.
    if (m_unavailableLogged)
        return;
    m_unavailableLogged = true;
    qInfo().noquote() << "Desktop notifications are not shown:" << reason;
}

} // namespace brindle
