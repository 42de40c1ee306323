#include "livehelp/server_address_refresh.h"

#include "livehelp/chat_client.h"
#include "platform/prompts.h"
#include "update/server_address_update.h"
#include "update/signature_download.h"
#include "update/update_key.h"
#include "update/update_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace brindle {

ServerAddressRefresh::ServerAddressRefresh(QNetworkAccessManager &network, Prompts &prompts,
                                           QObject *parent)
    : QObject(parent), m_network(network), m_prompts(prompts)
{
}

ServerAddressRefresh::~ServerAddressRefresh()
{
    drop();
}

void ServerAddressRefresh::refresh(SettingsStore &settings)
{
    const UpdateKey key(settings);
    if (key.state() == UpdateKey::State::NotSet) {
        refreshServerAddress(UpdateServer(settings).serverAddressUrl());
        return;
    }
    drop();
    if (!key.key() || !UpdateServer(settings).isSet())
        return;
    m_signed = new ServerAddressUpdate(
        settings, m_network,
        {kTimeoutMs, kTimeoutMs, ServerAddressFile::kMaxBodyBytes, 2 * kTimeoutMs},
        SignatureDownload::defaultLimits(), this);
    connect(m_signed, &ServerAddressUpdate::stored, this, [this](const QString &address) {
        drop();
        Q_EMIT addressReceived(address);
    });
    connect(m_signed, &ServerAddressUpdate::failed, this, [this] { drop(); });
    connect(m_signed, &ServerAddressUpdate::remoteFileNotFound, this, [this] {
        m_prompts.inform(ChatClient::title(), QStringLiteral("Remote file not found"),
                         Prompts::Icon::Warning);
    });
    m_signed->start(key.key());
}

void ServerAddressRefresh::refreshServerAddress(const QUrl &url)
{
    drop();
    if (url.isEmpty())
        return;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ServerAddressRefresh::onFinished);
    // The address is a few bytes; a larger body is not one.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > ServerAddressFile::kMaxBodyBytes)
            drop();
    });
}

void ServerAddressRefresh::onFinished()
{
    // The status is judged once the (tiny) answer is complete, so that a
    // redirect Qt follows is not taken for the final answer.
    QNetworkReply *reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->read(ServerAddressFile::kMaxBodyBytes + 1);
    const bool complete = reply->error() == QNetworkReply::NoError;
    drop();
    if (!status.isValid())
        return; // no answer at all
    if (status.toInt() != 200) {
        m_prompts.inform(ChatClient::title(), QStringLiteral("Remote file not found"),
                         Prompts::Icon::Warning);
        return;
    }
    // Only a host name or a dotted address may become the server field, so a
    // page served in its place cannot reach the field or the address file.
    if (!complete)
        return;
    if (const std::optional<QString> address = ServerAddressFile::plausibleAddress(body))
        Q_EMIT addressReceived(*address);
}

void ServerAddressRefresh::drop()
{
    if (ServerAddressUpdate *check = m_signed) {
        m_signed = nullptr;
        check->disconnect(this);
        check->abort();
        check->deleteLater();
    }
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace brindle
