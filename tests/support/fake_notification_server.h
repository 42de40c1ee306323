#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace brindle::test {

// A desktop's notification server as far as a client sees it: it owns
// org.freedesktop.Notifications on a bus, tells the capabilities it is given,
// records every notice and sends the signals of a user's choices.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        uint id = 0;
        QString appName, appIcon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };

    FakeNotificationServer(QDBusConnection bus, QStringList capabilities);
    bool isServing() const { return m_serving; }

    const QList<Received> &received() const { return m_received; }
    // Waits until `count` notices have come in all.
    bool waitForNotices(qsizetype count);

    // The user chose an action of notice `id`; or it was closed.
    void invokeAction(uint id, const QString &actionKey);
    void close(uint id);

public Q_SLOTS:
    // The service's methods, as clients call them over the bus.
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);

Q_SIGNALS:
    void noticeReceived();

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Received> m_received;
    bool m_serving = false;
};

} // namespace brindle::test
