#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace brindle {

class Prompts;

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

    // Starts the download of url; does nothing when url is empty (no update server set).
    void refreshServerAddress(const QUrl &url);
    bool isPending() const { return !m_reply.isNull(); }

Q_SIGNALS:
    void addressReceived(const QString &address);

private:
    void onFinished();
    void drop();

    QNetworkAccessManager &m_network;
    Prompts &m_prompts;
    QPointer<QNetworkReply> m_reply;
};

} // namespace brindle
