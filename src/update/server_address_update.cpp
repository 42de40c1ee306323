/*
 * Fetches the address in ServerIP.txt from the update server, checks it and writes it to the
 * settings store. start() launches one download whose chunks collect in m_body, and onFinished()
 * reads an address out of that body. Without a key the address is stored at once; with one it
 * waits in m_address while a second request brings the signature over the same bytes, and
 * onSignatureVerified() decides. Both handlers call release() first, so the finished request is
 * let go before the next step begins.
 */
#include "update/server_address_update.h"

#include "update/set_installer.h"

#include "core/settings_store.h"
#include "update/signature_download.h"
#include "update/trusted_comment.h"
#include "update/update_server.h"

namespace brindle {

ServerAddressUpdate::ServerAddressUpdate(SettingsStore &settings, QNetworkAccessManager &network,
                                         HttpDownload::Limits limits,
                                         HttpDownload::Limits signatureLimits, QObject *parent)
    : QObject(parent), m_settings(settings), m_network(network), m_limits(limits),
      m_signatureLimits(signatureLimits)
{
}

ServerAddressUpdate::~ServerAddressUpdate()
{
    release();
}

void ServerAddressUpdate::start(const std::optional<MinisignPublicKey> &key)
{
    release();
    m_key = key;
    // Chunks are appended, so bytes left from an earlier run would stand in front of the new
    // answer.
    m_body.clear();
    if (key && SetInstaller(m_settings.programFolder()).installed()) {
        // With a signed set installed, its ServerIP.txt is the address: one
        // signed on its own could be an older one served again. Told from the
        // event loop, as a download's end would be.
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT failed(tr("with a signed set installed, the address comes only with the "
                                 "set (Get Updates)"));
            },
            Qt::QueuedConnection);
        return;
    }
    m_request =
        new HttpDownload(m_network, UpdateServer(m_settings).serverAddressUrl(), m_limits, this);
    connect(m_request, &HttpDownload::responseStarted, this, &ServerAddressUpdate::onResponse);
    connect(m_request, &HttpDownload::dataAvailable, this,
            [this](const QByteArray &chunk) { m_body += chunk; });
    connect(m_request, &HttpDownload::finished, this, &ServerAddressUpdate::onFinished);
    connect(m_request, &HttpDownload::failed, this, &ServerAddressUpdate::fail);
    m_request->start();
}

void ServerAddressUpdate::abort()
{
    release();
}

void ServerAddressUpdate::release()
{
    // Either may be emitting the signal that brought us here.
    if (HttpDownload *request = m_request) {
        // Cleared before abort(), so that a signal sent from within it finds no request here and a
        // nested release() has nothing left to do. Deletion waits for the event loop.
        m_request = nullptr;
        request->abort();
        request->deleteLater();
    }
    if (SignatureDownload *signature = m_signatureRequest) {
        m_signatureRequest = nullptr;
        signature->abort();
        signature->deleteLater();
    }
}

void ServerAddressUpdate::onResponse(int status)
{
    if (status == 200)
        return;
    // Told first: whoever hears failed() may let go of this object.
    Q_EMIT remoteFileNotFound();
    // fail() also releases the request, so that the text of an error page is not read as an
    // address.
    fail(tr("the update server answered %1").arg(HttpDownload::describeStatus(status)));
}

void ServerAddressUpdate::onFinished()
{
    release();
    // Checked before any signature is asked for: an implausible answer ends the run without a
    // second request. release() leaves m_body alone, as the signature is checked over it below.
    const std::optional<QString> address = ServerAddressFile::plausibleAddress(m_body);
    if (!address) {
        fail(tr("its answer is not a server address"));
        return;
    }
    if (!m_key) {
        store(*address);
        return;
    }
    m_address = *address;
    m_signatureRequest = new SignatureDownload(
        m_network, UpdateServer(m_settings).serverAddressSignatureUrl(), m_signatureLimits, this);
    connect(m_signatureRequest, &SignatureDownload::verified, this,
            &ServerAddressUpdate::onSignatureVerified);
    connect(m_signatureRequest, &SignatureDownload::refused, this, &ServerAddressUpdate::fail);
    // The signature covers the bytes as they were received, so m_body is handed over and not the
    // address read out of it.
    m_signatureRequest->startForContent(SignatureVerifier(*m_key), m_body);
}

void ServerAddressUpdate::onSignatureVerified(const QString &trustedComment)
{
    release();
    // A good signature alone does not say what was signed. The trusted comment must also fit
    // ServerIP.txt, or another file signed with the same key could pass as the address; an empty
    // refusal means it fits.
    const QString refusal =
        TrustedComment::parse(trustedComment).refusalFor(ServerAddressFile::fileName(), {});
    if (!refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    store(m_address);
}

void ServerAddressUpdate::store(const QString &address)
{
    if (!m_settings.writeValue(ServerAddressFile::fileName(), address)) {
        fail(tr("the file %1 could not be written")
                 .arg(m_settings.filePath(ServerAddressFile::fileName())));
        return;
    }
    // Emitted last and only after the write succeeded; no member is touched afterwards, so a
    // listener may let go of this object.
    Q_EMIT stored(address);
}

void ServerAddressUpdate::fail(const QString &reason)
{
    // Released before the signal, so a listener that asks isRunning() hears false and may call
    // start() again.
    release();
    Q_EMIT failed(reason);
}

} // namespace brindle
