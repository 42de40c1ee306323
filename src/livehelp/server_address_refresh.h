#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace brindle {

class Prompts;
class ServerAddressUpdate;
class SettingsStore;

// Fetches the chat server's current address from the update server. One
// request at a time: a new one drops the one pending. A server that answers
// with another status than 200 is reported; a request that fails without an
// answer, or a body that is no host name, changes nothing and says nothing.
class ServerAddressRefresh : public QObject {
    Q_OBJECT
public:
    // The whole exchange may stall this long before it is given up.
    static constexpr int kTimeoutMs = 25000;

    ServerAddressRefresh(QNetworkAccessManager &network, Prompts &prompts,
                         QObject *parent = nullptr);
    ~ServerAddressRefresh() override;

    // Starts the download from the update server that the settings name.
    // With an update key set, the address is taken only with the publisher's
    // signature (and stored by the check); a key that cannot be read takes none.
    void refresh(SettingsStore &settings);
    // Starts the download of url; does nothing when url is empty (no update server set).
    void refreshServerAddress(const QUrl &url);
    bool isPending() const { return !m_reply.isNull() || !m_signed.isNull(); }

Q_SIGNALS:
    void addressReceived(const QString &address);

private:
    void onFinished();
    void drop();

    QNetworkAccessManager &m_network;
    Prompts &m_prompts;
    QPointer<QNetworkReply> m_reply;
    QPointer<ServerAddressUpdate> m_signed;
};

} // namespace brindle
