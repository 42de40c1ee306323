#include "update/signature_download.h"

namespace brindle {

HttpDownload::Limits SignatureDownload::defaultLimits()
{
    return {25000 + 25000, 60000, MinisignSignature::kMaxTextBytes, 2 * 60000};
}

SignatureDownload::SignatureDownload(QNetworkAccessManager &network, QUrl signatureUrl,
                                     HttpDownload::Limits limits, QObject *parent)
    : QObject(parent), m_network(network), m_url(std::move(signatureUrl)), m_limits(limits)
{
}

QString SignatureDownload::signatureName() const
{
    return m_url.fileName();
}

void SignatureDownload::start(const SignatureVerifier &verifier, const QString &signedFilePath)
{
    release();
    m_verifier = verifier;
    m_signedFilePath = signedFilePath;
    m_signedContent.reset();
    m_body.clear();
    m_request = new HttpDownload(m_network, m_url, m_limits, this);
    connect(m_request, &HttpDownload::responseStarted, this, &SignatureDownload::onResponse);
    connect(m_request, &HttpDownload::dataAvailable, this,
            [this](const QByteArray &chunk) { m_body += chunk; });
    connect(m_request, &HttpDownload::finished, this, &SignatureDownload::onFinished);
    connect(m_request, &HttpDownload::failed, this, [this](const QString &reason) {
        refuse(tr("its signature %1 could not be fetched (%2)").arg(signatureName(), reason));
    });
    m_request->start();
}

void SignatureDownload::startForContent(const SignatureVerifier &verifier,
                                        const QByteArray &signedContent)
{
    start(verifier, QString());
    m_signedContent = signedContent;
}

void SignatureDownload::abort()
{
    release();
}

void SignatureDownload::release()
{
    if (!m_request)
        return;
    HttpDownload *request = m_request;
    m_request = nullptr;
    request->abort();
    // It may be emitting the signal that brought us here.
    request->deleteLater();
}

void SignatureDownload::onResponse(int status)
{
    if (status == 200)
        return;
    const QString answer =
        tr("the update server answered %1").arg(HttpDownload::describeStatus(status));
    if (status == 404 || status == 410)
        refuse(tr("there is no signature %1 for it on the update server (%2)")
                   .arg(signatureName(), answer));
    else
        refuse(tr("its signature %1 could not be fetched (%2)").arg(signatureName(), answer));
}

void SignatureDownload::onFinished()
{
    release();
    const SignatureCheck check = m_signedContent ? m_verifier->verify(*m_signedContent, m_body)
                                                 : m_verifier->verifyFile(m_signedFilePath, m_body);
    m_body.clear();
    if (!check.verified()) {
        Q_EMIT refused(check.reason);
        return;
    }
    Q_EMIT verified(check.trustedComment);
}

void SignatureDownload::refuse(const QString &reason)
{
    release();
    m_body.clear();
    Q_EMIT refused(reason);
}

} // namespace brindle
