#include "update/definition_updater.h"

#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/status_box.h"
#include "definitions/definition_database.h"
#include "platform/prompts.h"
#include "update/signature_download.h"
#include "update/staged_database.h"
#include "update/update_key.h"
#include "update/update_server.h"

#include <QTimer>

namespace brindle {

namespace {

const QString kConnecting = QStringLiteral("Connecting to Update Service.");
const QString kBeginning = QStringLiteral("Beginning Updates...");
const QString kAddressStarted = QStringLiteral("Downloading Latest Live Help Server IP address...");
const QString kAddressDone =
    QStringLiteral("Downloading Latest Live Help Server IP address...  DONE!");
const QString kDatabaseStarted =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates...");
const QString kDatabaseDone =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates... DONE!");
const QString kRestart =
    QStringLiteral("Please restart the program for the updates to take affect.");
const QString kStatusBoxInstalled =
    QStringLiteral("Updated database downloaded and installed! Please restart the program  for "
                   "updates to take affect.");
const QString kCaption = QStringLiteral("Brindle Antivirus and Antispyware - Updater");

QString statusReason(int status)
{
    return QObject::tr("the update server answered %1").arg(HttpDownload::describeStatus(status));
}

} // namespace

HttpDownload::Limits DefinitionUpdater::defaultAddressLimits()
{
    return {25000 + 25000, 250000, ServerAddressFile::kMaxBodyBytes};
}

HttpDownload::Limits DefinitionUpdater::defaultDatabaseLimits()
{
    return {60000, 60000, kMaxDatabaseBytes};
}

HttpDownload::Limits DefinitionUpdater::defaultSignatureLimits()
{
    return SignatureDownload::defaultLimits();
}

DefinitionUpdater::DefinitionUpdater(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_addressLimits(defaultAddressLimits()),
      m_databaseLimits(defaultDatabaseLimits()), m_signatureLimits(defaultSignatureLimits())
{
}

DefinitionUpdater::~DefinitionUpdater()
{
    // Ends the downloads and removes an unfinished temporary file.
    release(m_addressRequest);
    release(m_databaseRequest);
    releaseSignatureRequest();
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
    return (m_addressRequest && !m_closed) || m_databaseRequest || m_signatureRequest;
}

void DefinitionUpdater::setLog(const QString &text)
{
    m_log = text;
    Q_EMIT logChanged(m_log);
}

void DefinitionUpdater::appendLog(const QString &line)
{
    m_log += u"\r\n" + line;
    Q_EMIT logChanged(m_log);
}

void DefinitionUpdater::startUpdate()
{
    if (isUpdating()) {
        // One update at a time: the first one's files and log stay its own.
        appendLog(tr("An update is already running. Please wait until it has finished."));
        return;
    }
    // What is left of a closed update (its address download) gives way.
    release(m_addressRequest);
    m_closed = false;
    setLog(kConnecting);
    if (explainMissingServer())
        return;
    appendLog(kBeginning);
    appendLog(kAddressStarted);
    startAddressRequest();
    // Written at once: the address arrives in the background, and only a
    // failure of it is told later.
    appendLog(kAddressDone);
    appendLog(kDatabaseStarted);
    startDatabaseRequest();
    m_downloadStarted = true;
}

bool DefinitionUpdater::explainMissingServer()
{
    const UpdateServer server(m_services.settings);
    if (server.isSet())
        return false;
    const QString stored =
        m_services.settings.readValue(UpdateServer::settingFileName()).value_or(QString());
    const QString where = m_services.settings.filePath(UpdateServer::settingFileName());
    if (stored.trimmed().isEmpty())
        appendLog(tr("No update server is set, so nothing can be downloaded. Write the address of "
                     "your update server, such as \"http://updates.example.org/brindle\", into "
                     "the file %1.")
                      .arg(where));
    else
        appendLog(tr("The update server \"%1\" in the file %2 is not an http or https address, "
                     "so nothing can be downloaded.")
                      .arg(stored, where));
    return true;
}

void DefinitionUpdater::release(QPointer<HttpDownload> &request)
{
    if (!request)
        return;
    HttpDownload *download = request;
    request = nullptr;
    download->abort();
    // It may be emitting the signal that brought us here.
    download->deleteLater();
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
    m_closed = true;
    m_headerBlock.clear();
    m_downloadStarted = false;
    setLog(QString());
}

void DefinitionUpdater::endIfIdle()
{
    if (!m_closed && !isUpdating())
        Q_EMIT updateEnded();
}

void DefinitionUpdater::warnRemoteFileNotFound()
{
    // Told after the event that brought it has returned: a message box waits
    // for the user, and the other download goes on meanwhile.
    QTimer::singleShot(0, this, [this] {
        m_services.prompts.inform(kCaption, QStringLiteral("Remote file not found"),
                                  Prompts::Icon::Warning);
    });
}

// ---------------------------------------------------------------- the server's address

void DefinitionUpdater::startAddressRequest()
{
    m_addressBody.clear();
    m_addressRequest =
        new HttpDownload(m_services.network, UpdateServer(m_services.settings).serverAddressUrl(),
                         m_addressLimits, this);
    connect(m_addressRequest, &HttpDownload::responseStarted, this,
            &DefinitionUpdater::onAddressResponse);
    connect(m_addressRequest, &HttpDownload::dataAvailable, this,
            [this](const QByteArray &chunk) { m_addressBody += chunk; });
    connect(m_addressRequest, &HttpDownload::finished, this, &DefinitionUpdater::onAddressFinished);
    connect(m_addressRequest, &HttpDownload::failed, this, &DefinitionUpdater::onAddressFailed);
    m_addressRequest->start();
}

void DefinitionUpdater::onAddressResponse(int status)
{
    if (status == 200)
        return;
    release(m_addressRequest);
    onAddressFailed(statusReason(status));
    warnRemoteFileNotFound();
}

void DefinitionUpdater::onAddressFinished()
{
    release(m_addressRequest);
    const std::optional<QString> address = ServerAddressFile::plausibleAddress(m_addressBody);
    if (!address) {
        onAddressFailed(tr("its answer is not a server address"));
        return;
    }
    if (!m_services.settings.writeValue(ServerAddressFile::fileName(), *address)) {
        onAddressFailed(tr("the file %1 could not be written")
                            .arg(m_services.settings.filePath(ServerAddressFile::fileName())));
        return;
    }
    m_serverAddress = *address;
    endIfIdle();
}

void DefinitionUpdater::onAddressFailed(const QString &reason)
{
    release(m_addressRequest);
    if (!m_closed)
        appendLog(tr("The Live Help server address was not updated: %1.").arg(reason));
    endIfIdle();
}

// ---------------------------------------------------------------- the definition database

void DefinitionUpdater::startDatabaseRequest()
{
    if (!readUpdateKey())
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
        warnRemoteFileNotFound();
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
    if (m_expectedLength > 0 && m_downloadedBytes <= m_expectedLength)
        Q_EMIT progressChanged(int(m_downloadedBytes), int(m_expectedLength));
    QString problem;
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
    installStaged(*staged);
}

void DefinitionUpdater::installStaged(StagedDatabase &staged)
{
    qsizetype definitions = 0;
    QString problem;
    if (!staged.install(m_services.database, &definitions, &problem)) {
        failDatabase(problem);
        return;
    }
    appendLog(kDatabaseDone);
    appendLog(kRestart);
    m_services.soundCue.playGated(QStringLiteral("databasedlok.WAV"));
    m_services.scanStatusBox.append(kStatusBoxInstalled);
    endIfIdle();
}

void DefinitionUpdater::failDatabase(const QString &reason)
{
    release(m_databaseRequest);
    appendLog(
        tr("The definition update failed: %1. Your current definitions were kept.").arg(reason));
    endIfIdle();
}

// ---------------------------------------------------------------- the database's signature

bool DefinitionUpdater::readUpdateKey()
{
    const UpdateKey key(m_services.settings);
    m_updateKey = key.key();
    const QString where = m_services.settings.filePath(UpdateKey::settingFileName());
    switch (key.state()) {
    case UpdateKey::State::NotSet:
        appendLog(tr("The database is not verified: no update key is set in %1.").arg(where));
        return true;
    case UpdateKey::State::Valid:
        return true;
    case UpdateKey::State::Invalid:
        break;
    }
    // The user asked for signed updates; a key that cannot be read must not
    // quietly turn them off.
    appendLog(tr("The definition update was refused: the update key in %1 is not a minisign "
                 "public key (%2). Your current definitions were kept.")
                  .arg(where, key.problem()));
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
    m_signatureRequest->start(SignatureVerifier(*m_updateKey), m_staged->stagedPath());
}

void DefinitionUpdater::onSignatureVerified(const QString &trustedComment)
{
    std::unique_ptr<StagedDatabase> staged = std::move(m_staged);
    releaseSignatureRequest();
    appendLog(tr("The database's signature is good (key id %1). Trusted comment: %2")
                  .arg(m_updateKey->keyIdText(), trustedComment));
    installStaged(*staged);
}

void DefinitionUpdater::refuseDatabase(const QString &reason)
{
    releaseSignatureRequest();
    appendLog(tr("The downloaded database was refused: %1. Your current definitions were kept.")
                  .arg(reason));
    endIfIdle();
}

void DefinitionUpdater::releaseSignatureRequest()
{
    if (!m_signatureRequest)
        return;
    SignatureDownload *request = m_signatureRequest;
    m_signatureRequest = nullptr;
    request->abort();
    request->deleteLater();
    m_staged.reset(); // the file it was checking goes with it
}

} // namespace brindle
