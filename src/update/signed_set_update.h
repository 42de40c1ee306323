#pragma once

#include "update/http_download.h"
#include "update/minisign_public_key.h"
#include "update/set_installer.h"
#include "update/set_manifest.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brindle {
class Sha256;
}

namespace brindle {

class DefinitionDatabase;

// One update by the signed set: the manifest and its signature first, then
// only the files whose SHA-256 differs from what is installed, each checked
// against the manifest and test-loaded before the whole set goes in at once
// (SetInstaller). Ends with exactly one of missing(), upToDate(), refused(),
// failed() and installed(), unless aborted.
//
// Refused: the manifest is not the key's, names the wrong file, is older
// than the installed set, or a file is not what it lists. Failed: a
// download or the disk did not do its part.
class SignedSetUpdate : public QObject {
    Q_OBJECT
public:
    struct Limits {
        HttpDownload::Limits manifest;
        HttpDownload::Limits signature;
        HttpDownload::Limits file; // maxBodyBytes: the largest file a set may hold
    };

    SignedSetUpdate(QNetworkAccessManager &network, const DefinitionDatabase &database,
                    QUrl baseUrl, Limits limits, QObject *parent = nullptr);
    ~SignedSetUpdate() override;

    void start(const MinisignPublicKey &key);
    void abort();
    bool isRunning() const;

Q_SIGNALS:
    // The server has no SetManifest.txt (404).
    void missing();
    void verified(const QString &keyId, qint64 serial, const QString &trustedComment);
    void upToDate(qint64 serial);
    void refused(const QString &reason);
    void failed(const QString &reason);
    // definitionCount: the definitions of the database now installed.
    void installed(qint64 serial, qint64 signedAt, qsizetype definitionCount,
                   qsizetype filesDownloaded);

private:
    void onManifestResponse(int status);
    void onManifestFinished();
    void onSignatureFinished();
    QString refusalOf(const QString &trustedComment);
    void downloadNext();
    void startWriteBack();
    void onFileFinished();
    // Why a downloaded file may not go in; `sha256` is what arrived.
    QString fileProblem(const SetEntry &entry, const QByteArray &sha256) const;
    void installSet();
    // Starts one GET whose body is appended to `body`; `finished` runs when it is whole.
    void fetch(const QUrl &url, HttpDownload::Limits limits, QByteArray *body,
               void (SignedSetUpdate::*finished)());
    void release();
    // Closes the file being downloaded and removes what was staged.
    void dropStage();
    void refuse(const QString &reason);
    void fail(const QString &reason);
    QUrl urlOf(const QString &path) const;

    QNetworkAccessManager &m_network;
    const DefinitionDatabase &m_database;
    QUrl m_baseUrl;
    Limits m_limits;
    SetInstaller m_installer;
    std::optional<MinisignPublicKey> m_key;
    QPointer<HttpDownload> m_request;
    QByteArray m_manifestText;
    QByteArray m_signatureText;
    SetManifest m_next;
    QList<SetEntry> m_pending;
    qsizetype m_downloaded = 0;
    QFile m_file;
    std::unique_ptr<Sha256> m_digest; // of the file being downloaded
    qint64 m_writtenBack = 0;         // its bytes handed to the disk so far
    bool m_staging = false;
};

} // namespace brindle
