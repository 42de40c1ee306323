#pragma once

#include "update/http_download.h"
#include "update/minisign_public_key.h"
#include "update/signing_time.h"
#include "update/update_key.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brindle {

class DefinitionDatabase;
class SettingsStore;
class ServerAddressUpdate;
class SignatureDownload;
class SetUpdateRoad;
class StagedDatabase;

// The steps of an update that are reached whatever the downloads bring, in
// their order.
enum class UpdateStep {
    Connecting,       // the update begins
    Beginning,        // the update server is known
    AddressDownload,  // the address request is about to go out
    AddressSent,      // it went out; its arrival is not waited for
    DatabaseDownload, // the definition request is about to go out
};

// Fetches a new definition database and the Live Help server's address from
// the update server, side by side. The new database replaces
// DatabaseMain12.mdb only once it has arrived whole and our reader has opened
// it; the running program keeps the list it loaded, so the new one counts
// from the next start.
//
// With an update key set (UpdateKey.txt), the database must also be signed
// with it: its minisign signature is fetched once the database has arrived,
// and is checked before anything reads the downloaded file, so that a
// database nobody signed never reaches the database reader.
//
// It tells what happens through typed signals and writes no log line, plays
// no cue and shows nothing: UpdateNarrator words it.
class DefinitionUpdater : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore &settings;
        QNetworkAccessManager &network;
        // Where the installed definitions are, and how a download is checked.
        const DefinitionDatabase &database;
    };

    // Resolve and connect 25 s each, send and receive 250 s each, 10 minutes in all.
    static HttpDownload::Limits defaultAddressLimits();
    // A stalled definition download ends after a minute without data, any
    // download after 30 minutes.
    static HttpDownload::Limits defaultDatabaseLimits();
    static constexpr qint64 kMaxDatabaseBytes = qint64(256) << 20;
    static constexpr int kDefaultStaleDays = SigningTime::kDefaultStaleDays;

    explicit DefinitionUpdater(Services services, QObject *parent = nullptr);
    ~DefinitionUpdater() override;

    void setLimits(HttpDownload::Limits address, HttpDownload::Limits database,
                   HttpDownload::Limits signature = defaultSignatureLimits());
    static HttpDownload::Limits defaultSignatureLimits();

    // "Click here to begin the update process", and the automatic schedule.
    void startUpdate();
    // The window's closing steps: stop the definition download; the address
    // download goes on and is still stored, but nothing more is told of it.
    void close();

    bool isUpdating() const;
    QString headerBlock() const { return m_headerBlock; }
    QString serverAddress() const { return m_serverAddress; }
    bool downloadStarted() const { return m_downloadStarted; }

Q_SIGNALS:
    void stepReached(brindle::UpdateStep step);
    // startUpdate() while an update runs: nothing else happens.
    void alreadyRunning();
    // No usable UpdateServer.txt: `stored` is its value (empty when unset),
    // `settingPath` the file. The update ends there.
    void serverNotSet(const QString &stored, const QString &settingPath);
    // No update key is set: the database is installed unsigned.
    void unverified(const QString &keyPath);
    // The update key is not a key: no database is downloaded.
    void keyRefused(const QString &keyPath, const QString &problem);
    // The key file is there but cannot be read: no database is downloaded.
    void keyUnreadable(const QString &keyPath, const QString &problem);

    void addressStored(const QString &address);
    void addressFailed(const QString &reason);
    // A request was answered with a status other than 200.
    void remoteFileNotFound();

    void headerBlockChanged(const QString &headerBlock);
    // maximum 0: the length is not known and the bar shows that it is busy.
    void progressChanged(int value, int maximum);
    void signatureVerified(const QString &keyId, const QString &trustedComment);
    // The newest definitions the server has were signed more than the
    // setting's days ago (14 unless UpdateStaleDays.txt says otherwise).
    void definitionsOld(qint64 days);
    // The download arrived but was not the publisher's: the key's checks said no.
    void databaseRefused(const QString &reason);
    // The download did not arrive whole or is not a usable database.
    void databaseFailed(const QString &reason);
    void databaseInstalled(qsizetype definitionCount);
    // The signed set's manifest is the key's; `serial` is the set's number.
    void setVerified(const QString &keyId, qint64 serial, const QString &trustedComment);
    // The server's set is the installed one: nothing was downloaded.
    void definitionsUpToDate(qint64 serial);

    void closed();
    // Both downloads have ended, whatever their outcome (not after close()).
    void updateEnded();

private:
    bool checkServer();

    void startAddressRequest();
    void releaseAddress();
    void onAddressStored(const QString &address);
    void onAddressFailed(const QString &reason);

    // With a key: the signed set first; the one-file road only while no set
    // has been installed and the server publishes none.
    void connectSetRoad();
    void onSetInstalled(qint64 signedAt, qsizetype definitionCount, const QString &serverAddress);

    void startDatabaseRequest();
    void onDatabaseResponse(int status);
    void onDatabaseData(const QByteArray &chunk);
    void onDatabaseFinished();
    void failDatabase(const QString &reason);
    // Tells what the key read at the start means for the database; false
    // when no database may be downloaded.
    bool tellUpdateKey();

    void startSignatureRequest();
    void onSignatureVerified(const QString &trustedComment);
    void refuseDatabase(const QString &reason);
    void releaseSignatureRequest();
    // signedAt: the signature's time, kept to refuse older databases later.
    void installStaged(StagedDatabase &staged, std::optional<qint64> signedAt);
    void tellIfOld(qint64 signedAt);

    void release(QPointer<HttpDownload> &request);
    void endIfIdle();

    Services m_services;
    HttpDownload::Limits m_addressLimits;
    HttpDownload::Limits m_databaseLimits;
    HttpDownload::Limits m_signatureLimits;
    QPointer<ServerAddressUpdate> m_address;  // AddressRequest
    QPointer<HttpDownload> m_databaseRequest; // DatabaseRequest
    QPointer<SignatureDownload> m_signatureRequest;
    SetUpdateRoad *m_setRoad; // the signed set's road, a child
    // The key of this update, read when it starts.
    UpdateKey::State m_keyState = UpdateKey::State::NotSet;
    QString m_keyProblem;
    std::optional<MinisignPublicKey> m_updateKey;
    std::unique_ptr<StagedDatabase> m_staged;
    QString m_headerBlock;
    QString m_serverAddress;
    bool m_downloadStarted = false;
    bool m_closed = false; // the window closed this update; its address may still arrive
    qint64 m_downloadedBytes = 0;
    qint64 m_expectedLength = 0;
};

} // namespace brindle
