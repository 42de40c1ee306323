#pragma once

#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QSet>
#include <QStringList>

#include <optional>

namespace brindle {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus. The service's
// capabilities are asked once it first answers: a notice carries its action
// only where the service offers actions, and its body is escaped where the
// service reads markup, so that a file name cannot pass for markup. Without a
// bus or a service nothing is shown, and the first failure alone is logged.
class FreedesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    static QString serviceName();

    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);

    void notify(const Notice &notice) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void askCapabilitiesThenSend(const Notice &notice);
    void send(const Notice &notice);
    void reportUnavailable(const QString &reason);

    QDBusConnection m_bus;
    std::optional<QStringList> m_capabilities;
    QSet<uint> m_shown; // ids of our notices still on screen
    bool m_unavailableLogged = false;
};

} // namespace brindle
