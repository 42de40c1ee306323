#pragma once

#include "update/http_download.h"
#include "update/signature_verifier.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace brindle {

// Fetches the minisign signature published beside a downloaded file and
// checks the file against it. Ends with exactly one of verified() and
// refused() (unless aborted); the reason of a refusal reads as the end of a
// sentence about the signed file, such as "its signature is malformed (...)".
//
// A later signed file of an update (a hash list, say) is one more
// SignatureDownload on its own staged file before that file is put in place.
class SignatureDownload : public QObject {
    Q_OBJECT
public:
    // Reached within 50 s, no pause over a minute, done within two minutes,
    // and no larger than a signature file can be.
    static HttpDownload::Limits defaultLimits();

    SignatureDownload(QNetworkAccessManager &network, QUrl signatureUrl,
                      HttpDownload::Limits limits, QObject *parent = nullptr);

    // Fetches the signature, then checks the file at signedFilePath with it.
    void start(const SignatureVerifier &verifier, const QString &signedFilePath);
    // Fetches the signature, then checks these bytes with it.
    void startForContent(const SignatureVerifier &verifier, const QByteArray &signedContent);
    void abort();
    bool isRunning() const { return !m_request.isNull(); }

Q_SIGNALS:
    void verified(const QString &trustedComment);
    void refused(const QString &reason);

private:
    void onResponse(int status);
    void onFinished();
    void refuse(const QString &reason);
    void release();
    QString signatureName() const;

    QNetworkAccessManager &m_network;
    QUrl m_url;
    HttpDownload::Limits m_limits;
    QPointer<HttpDownload> m_request;
    std::optional<SignatureVerifier> m_verifier;
    QString m_signedFilePath;
    std::optional<QByteArray> m_signedContent; // checked instead of the file when set
    QByteArray m_body;
};

} // namespace brindle
