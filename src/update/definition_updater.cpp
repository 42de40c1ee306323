#include "update/definition_updater.h"

#include "core/settings_store.h"
#include "definitions/definition_database.h"
#include "update/server_address_update.h"
#include "update/set_update_road.h"
#include "update/signature_download.h"
#include "update/signing_time.h"
#include "update/staged_database.h"
#include "update/trusted_comment.h"
#include "update/update_key.h"
#include "update/update_server.h"

namespace brindle {

namespace {

QString statusReason(int status)
{
    return QObject::tr("the update server answered %1").arg(HttpDownload::describeStatus(status));
}

} // namespace

HttpDownload::Limits DefinitionUpdater::defaultAddressLimits()
{
    return {25000 + 25000, 250000, ServerAddressFile::kMaxBodyBytes, 10 * 60000};
}

HttpDownload::Limits DefinitionUpdater::defaultDatabaseLimits()
{
    // 256 MB at 150 KB/s fits in half an hour.
    return {60000, 60000, kMaxDatabaseBytes, 30 * 60000};
}

HttpDownload::Limits DefinitionUpdater::defaultSignatureLimits()
{
    return SignatureDownload::defaultLimits();
}

DefinitionUpdater::DefinitionUpdater(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_addressLimits(defaultAddressLimits()),
      m_databaseLimits(defaultDatabaseLimits()), m_signatureLimits(defaultSignatureLimits()),
      m_setRoad(
          new SetUpdateRoad({m_services.settings, m_services.network, m_services.database}, this))
{
    connectSetRoad();
}

DefinitionUpdater::~DefinitionUpdater()
{
    // Ends the downloads and removes an unfinished temporary file.
    releaseAddress();
    release(m_databaseRequest);
    releaseSignatureRequest();
    m_setRoad->abort();
}

void DefinitionUpdater::setLimits(HttpDownload::Limits address, HttpDownload::Limits database,
                                  HttpDownload::Limits signature)
{
    m_addressLimits = address;
    m_databaseLimits = database;
    m_signatureLimits = signature;
}

bool DefinitionUpdater::isUpdating() const
{
    // An address still arriving after the window closed is no longer part
    // of an update the user sees.
    return (m_address && !m_closed) || m_databaseRequest || m_signatureRequest ||
           m_setRoad->isRunning();
}

void DefinitionUpdater::startUpdate()
{
    if (isUpdating()) {
        // One update at a time: the first one's files and log stay its own.
        Q_EMIT alreadyRunning();
        return;
    }
    // What is left of a closed update (its address download) gives way.
    releaseAddress();
    m_closed = false;
    Q_EMIT stepReached(UpdateStep::Connecting);
    if (!checkServer())
        return;
    // One reading of the key serves both downloads.
    const UpdateKey key(m_services.settings);
    m_keyState = key.state();
    m_keyProblem = key.problem();
    m_updateKey = key.key();
    Q_EMIT stepReached(UpdateStep::Beginning);
    Q_EMIT stepReached(UpdateStep::AddressDownload);
    // With a key, the address is a file of the signed set (or, on the
    // one-file road, fetched once the server turned out to have no set).
    if (!m_updateKey)
        startAddressRequest();
    // The address arrives in the background; only a failure of it is told.
    Q_EMIT stepReached(UpdateStep::AddressSent);
    Q_EMIT stepReached(UpdateStep::DatabaseDownload);
    if (m_updateKey)
        m_setRoad->start(*m_updateKey, m_signatureLimits, m_databaseLimits);
    else
        startDatabaseRequest();
    m_downloadStarted = true;
}

bool DefinitionUpdater::checkServer()
{
    if (UpdateServer(m_services.settings).isSet())
        return true;
    const QString stored =
        m_services.settings.readValue(UpdateServer::settingFileName()).value_or(QString());
    Q_EMIT serverNotSet(stored.trimmed().isEmpty() ? QString() : stored,
                        m_services.settings.filePath(UpdateServer::settingFileName()));
    return false;
}

// Ends one download silently, since abort() emits nothing. A null request returns at once, so
// calling this again does no harm, but the staged file is then left alone too.
void DefinitionUpdater::release(QPointer<HttpDownload> &request)
{
    if (!request)
        return;
    HttpDownload *download = request;
    // deleteLater() leaves a QPointer set until the object is destroyed, so it is cleared by hand
    // for isUpdating() to be right immediately.
    request = nullptr;
    download->abort();
    // It may be emitting the signal that brought us here.
    download->deleteLater();
    // Comparing addresses tells which member was passed in. The staged file belongs to the
    // database download and must survive the end of the address download.
    if (&request == &m_databaseRequest)
        m_staged.reset();
}

void DefinitionUpdater::close()
{
    // Closing stops the definition download only. The address, a small file
    // of its own, still arrives and is stored; nothing is told of it any
    // more, since the log goes with the window.
    release(m_databaseRequest);
    releaseSignatureRequest();
    m_setRoad->abort();
    m_closed = true;
    m_headerBlock.clear();
    m_downloadStarted = false;
    Q_EMIT closed();
}

void DefinitionUpdater::endIfIdle()
{
    if (!m_closed && !isUpdating())
        Q_EMIT updateEnded();
}

// ---------------------------------------------------------------- the server's address

void DefinitionUpdater::startAddressRequest()
{
    if (m_keyState != UpdateKey::State::NotSet && !m_updateKey) {
        // The user asked for signed updates: no address is taken unchecked.
        // Told from the event loop, as a download's end would be.
        QMetaObject::invokeMethod(
            this, [this] { onAddressFailed(tr("the update key cannot be used to check it")); },
            Qt::QueuedConnection);
        return;
    }
    m_address = new ServerAddressUpdate(m_services.settings, m_services.network, m_addressLimits,
                                        m_signatureLimits, this);
    connect(m_address, &ServerAddressUpdate::stored, this, &DefinitionUpdater::onAddressStored);
    connect(m_address, &ServerAddressUpdate::failed, this, &DefinitionUpdater::onAddressFailed);
    connect(m_address, &ServerAddressUpdate::remoteFileNotFound, this,
            &DefinitionUpdater::remoteFileNotFound);
    m_address->start(m_updateKey);
}

void DefinitionUpdater::releaseAddress()
{
    if (!m_address)
        return;
    ServerAddressUpdate *address = m_address;
    m_address = nullptr;
    address->abort();
    // It may be emitting the signal that brought us here.
    address->deleteLater();
}

void DefinitionUpdater::onAddressStored(const QString &address)
{
    releaseAddress();
    m_serverAddress = address;
    Q_EMIT addressStored(address);
    endIfIdle();
}

void DefinitionUpdater::onAddressFailed(const QString &reason)
{
    releaseAddress();
    if (!m_closed)
        Q_EMIT addressFailed(reason);
    endIfIdle();
}

// ---------------------------------------------------------------- the signed set

void DefinitionUpdater::connectSetRoad()
{
    connect(m_setRoad, &SetUpdateRoad::oneFileRoadOpen, this, [this] {
        startAddressRequest();
        startDatabaseRequest();
    });
    connect(m_setRoad, &SetUpdateRoad::verified, this, &DefinitionUpdater::setVerified);
    connect(m_setRoad, &SetUpdateRoad::upToDate, this, [this](qint64 serial) {
        Q_EMIT definitionsUpToDate(serial);
        endIfIdle();
    });
    connect(m_setRoad, &SetUpdateRoad::refused, this, &DefinitionUpdater::refuseDatabase);
    connect(m_setRoad, &SetUpdateRoad::failed, this, &DefinitionUpdater::failDatabase);
    connect(m_setRoad, &SetUpdateRoad::installed, this, &DefinitionUpdater::onSetInstalled);
}

void DefinitionUpdater::onSetInstalled(qint64 signedAt, qsizetype definitionCount,
                                       const QString &serverAddress)
{
    tellIfOld(signedAt);
    if (!serverAddress.isEmpty()) {
        m_serverAddress = serverAddress;
        Q_EMIT addressStored(serverAddress);
    }
    Q_EMIT databaseInstalled(definitionCount);
    endIfIdle();
}

// ---------------------------------------------------------------- the definition database

void DefinitionUpdater::startDatabaseRequest()
{
    if (!tellUpdateKey())
        return;
    m_downloadedBytes = 0;
    m_expectedLength = 0;
    Q_EMIT progressChanged(0, 100);
    m_databaseRequest =
        new HttpDownload(m_services.network, UpdateServer(m_services.settings).databaseUrl(),
                         m_databaseLimits, this);
    connect(m_databaseRequest, &HttpDownload::responseStarted, this,
            &DefinitionUpdater::onDatabaseResponse);
    connect(m_databaseRequest, &HttpDownload::dataAvailable, this,
            &DefinitionUpdater::onDatabaseData);
    connect(m_databaseRequest, &HttpDownload::finished, this,
            &DefinitionUpdater::onDatabaseFinished);
    connect(m_databaseRequest, &HttpDownload::failed, this, &DefinitionUpdater::failDatabase);
    m_databaseRequest->start();
}

void DefinitionUpdater::onDatabaseResponse(int status)
{
    if (status != 200) {
        failDatabase(statusReason(status));
        Q_EMIT remoteFileNotFound();
        return;
    }
    m_headerBlock = m_databaseRequest->headerBlock();
    Q_EMIT headerBlockChanged(m_headerBlock);
    m_downloadedBytes = 0;
    m_expectedLength = qMax<qint64>(m_databaseRequest->contentLength(), 0);
    Q_EMIT progressChanged(0, int(m_expectedLength));
    m_staged = std::make_unique<StagedDatabase>(
        m_services.database.databasePath(DefinitionDatabase::mainDatabaseName()));
    QString problem;
    if (!m_staged->open(&problem))
        failDatabase(problem);
}

void DefinitionUpdater::onDatabaseData(const QByteArray &chunk)
{
    m_downloadedBytes += chunk.size();
    // Without a known length, or once more has arrived than was announced, the bar is left as it
    // stands.
    if (m_expectedLength > 0 && m_downloadedBytes <= m_expectedLength)
        Q_EMIT progressChanged(int(m_downloadedBytes), int(m_expectedLength));
    QString problem;
    // A failed write ends the whole download, and m_staged is gone when failDatabase() returns.
    if (!m_staged->write(chunk, &problem))
        failDatabase(problem);
}

void DefinitionUpdater::onDatabaseFinished()
{
    std::unique_ptr<StagedDatabase> staged = std::move(m_staged);
    release(m_databaseRequest);
    if (m_updateKey) {
        m_staged = std::move(staged);
        startSignatureRequest();
        return;
    }
    installStaged(*staged, std::nullopt);
}

void DefinitionUpdater::installStaged(StagedDatabase &staged, std::optional<qint64> signedAt)
{
    qsizetype definitions = 0;
    QString problem;
    const bool installed = signedAt ? staged.installSigned(m_services.database, m_services.settings,
                                                           *signedAt, &definitions, &problem)
                                    : staged.install(m_services.database, &definitions, &problem);
    if (!installed) {
        failDatabase(problem);
        return;
    }
    Q_EMIT databaseInstalled(definitions);
    endIfIdle();
}

void DefinitionUpdater::failDatabase(const QString &reason)
{
    release(m_databaseRequest);
    Q_EMIT databaseFailed(reason);
    endIfIdle();
}

// ---------------------------------------------------------------- the database's signature

bool DefinitionUpdater::tellUpdateKey()
{
    const QString where = m_services.settings.filePath(UpdateKey::settingFileName());
    switch (m_keyState) {
    case UpdateKey::State::NotSet:
        Q_EMIT unverified(where);
        return true;
    case UpdateKey::State::Valid:
        return true;
    // The user asked for signed updates; a key that cannot be read must not
    // quietly turn them off.
    case UpdateKey::State::Invalid:
        Q_EMIT keyRefused(where, m_keyProblem);
        return false;
    case UpdateKey::State::Unreadable:
        Q_EMIT keyUnreadable(where, m_keyProblem);
        return false;
    }
    return false;
}

void DefinitionUpdater::startSignatureRequest()
{
    m_signatureRequest = new SignatureDownload(
        m_services.network, UpdateServer(m_services.settings).databaseSignatureUrl(),
        m_signatureLimits, this);
    connect(m_signatureRequest, &SignatureDownload::verified, this,
            &DefinitionUpdater::onSignatureVerified);
    connect(m_signatureRequest, &SignatureDownload::refused, this,
            &DefinitionUpdater::refuseDatabase);
    // Needs both m_updateKey and m_staged; onDatabaseFinished() has made sure of them before it
    // calls this method.
    m_signatureRequest->start(SignatureVerifier(*m_updateKey), m_staged->stagedPath());
}

void DefinitionUpdater::onSignatureVerified(const QString &trustedComment)
{
    std::unique_ptr<StagedDatabase> staged = std::move(m_staged);
    releaseSignatureRequest();
    // A good signature says only that the publisher once signed these bytes:
    // they must have been signed as this file, and not before what is installed.
    const TrustedComment comment = TrustedComment::parse(trustedComment);
    const QString refusal =
        comment.refusalFor(DefinitionDatabase::mainDatabaseName(),
                           SigningTime(m_services.settings).ofInstalledDatabase());
    if (!refusal.isEmpty()) {
        refuseDatabase(refusal);
        return;
    }
    Q_EMIT signatureVerified(m_updateKey->keyIdText(), trustedComment);
    tellIfOld(*comment.timestamp);
    installStaged(*staged, comment.timestamp);
}

void DefinitionUpdater::tellIfOld(qint64 signedAt)
{
    if (const std::optional<qint64> days =
            SigningTime(m_services.settings).daysOldBeyondLimit(signedAt))
        Q_EMIT definitionsOld(*days);
}

void DefinitionUpdater::refuseDatabase(const QString &reason)
{
    releaseSignatureRequest();
    Q_EMIT databaseRefused(reason);
    endIfIdle();
}

void DefinitionUpdater::releaseSignatureRequest()
{
    // Without a signature request, a staged file belongs to the database download that is still
    // filling it, and must not be touched.
    if (!m_signatureRequest)
        return;
    SignatureDownload *request = m_signatureRequest;
    m_signatureRequest = nullptr;
    request->abort();
    request->deleteLater();
    m_staged.reset(); // the file it was checking goes with it
}

} // namespace brindle
