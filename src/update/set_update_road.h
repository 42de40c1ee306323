#pragma once

#include "update/signed_set_update.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;

namespace brindle {

class DefinitionDatabase;
class MinisignPublicKey;
class SettingsStore;

// The road of an update with a key: the signed set, and what its end means
// for the rest of the update. A server without a set lets the one-file road
// run only while no set is installed (afterwards withholding the manifest
// would bring back any database the key ever signed); an installed set
// brings the Live Help address only when the set carries it.
//
// Ends with exactly one of oneFileRoadOpen(), upToDate(), refused(),
// failed() and installed(), unless aborted.
class SetUpdateRoad : public QObject {
    Q_OBJECT
public:
    struct Services {
        const SettingsStore &settings;
        QNetworkAccessManager &network;
        const DefinitionDatabase &database;
    };

    explicit SetUpdateRoad(Services services, QObject *parent = nullptr);
    ~SetUpdateRoad() override;

    // The manifest is fetched with the signature's limits and the manifest's
    // own size cap, every file of the set with `file`.
    void start(const MinisignPublicKey &key, HttpDownload::Limits signature,
               HttpDownload::Limits file);
    void abort();
    bool isRunning() const { return !m_set.isNull(); }

Q_SIGNALS:
    // The server publishes no set and none is installed: the one file goes on.
    void oneFileRoadOpen();
    void verified(const QString &keyId, qint64 serial, const QString &trustedComment);
    void upToDate(qint64 serial);
    void refused(const QString &reason);
    void failed(const QString &reason);
    // serverAddress: the set's Live Help address, empty when it carries none.
    void installed(qint64 signedAt, qsizetype definitionCount, const QString &serverAddress);

private:
    void onMissing();
    void onInstalled(qint64 signedAt, qsizetype definitionCount);
    QString installedServerAddress() const;

    Services m_services;
    QPointer<SignedSetUpdate> m_set;
};

} // namespace brindle
