#pragma once

#include "update/http_download.h"
#include "update/minisign_public_key.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QNetworkAccessManager;

namespace brindle {

class SettingsStore;
class SignatureDownload;

// The Live Help server's address, fetched from the update server and stored
// in ServerIP.txt. Without an update key the address is taken as it comes
// (a single host name or dotted address). With one, it is taken only when
// its signature ServerIP.txt.minisig is good and names the file: whoever
// could hand out an address could send every user's chat to their server.
// Ends with exactly one of stored() and failed(), unless aborted.
class ServerAddressUpdate : public QObject {
    Q_OBJECT
public:
    ServerAddressUpdate(SettingsStore &settings, QNetworkAccessManager &network,
                        HttpDownload::Limits limits, HttpDownload::Limits signatureLimits,
                        QObject *parent = nullptr);
    ~ServerAddressUpdate() override;

    void start(const std::optional<MinisignPublicKey> &key);
    void abort();
    bool isRunning() const { return m_request || m_signatureRequest; }

Q_SIGNALS:
    void stored(const QString &address);
    // The reason reads as the end of a sentence about the address.
    void failed(const QString &reason);
    // Told besides failed(): the server answered another status than 200.
    void remoteFileNotFound();

private:
    void onResponse(int status);
    void onFinished();
    void onSignatureVerified(const QString &trustedComment);
    void store(const QString &address);
    void fail(const QString &reason);
    void release();

    SettingsStore &m_settings;
    QNetworkAccessManager &m_network;
    HttpDownload::Limits m_limits;
    HttpDownload::Limits m_signatureLimits;
    std::optional<MinisignPublicKey> m_key;
    QPointer<HttpDownload> m_request;
    QPointer<SignatureDownload> m_signatureRequest;
    QByteArray m_body;
    QString m_address;
};

} // namespace brindle
