/*
 * Runs one signed set update and turns its outcome into what the rest of the program may do next.
 * start() creates a SignedSetUpdate and listens to it; each ending first lets go of that object
 * through abort() and then emits one signal. Two endings need more work: a missing set is judged
 * by whether one is already installed, and a finished install is passed on together with the
 * server address the set brought.
 */
#include "update/set_update_road.h"

#include "core/settings_store.h"
#include "update/set_installer.h"
#include "update/update_server.h"

namespace brindle {

SetUpdateRoad::SetUpdateRoad(Services services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

SetUpdateRoad::~SetUpdateRoad()
{
    abort();
}

void SetUpdateRoad::start(const MinisignPublicKey &key, HttpDownload::Limits signature,
                          HttpDownload::Limits file)
{
    abort();
    HttpDownload::Limits manifest = signature;
    // The manifest is fetched with the signature's limits except for its size, which is capped at
    // the 1 MiB that parse() accepts.
    manifest.maxBodyBytes = SetManifest::kMaxTextBytes;
    m_set = new SignedSetUpdate(m_services.network, m_services.database,
                                UpdateServer(m_services.settings).baseUrl(),
                                {manifest, signature, file}, this);
    connect(m_set, &SignedSetUpdate::missing, this, &SetUpdateRoad::onMissing);
    // Passed straight on without abort(), since the update is still under way at this point.
    connect(m_set, &SignedSetUpdate::verified, this, &SetUpdateRoad::verified);
    // The set is done with before its end is told: a listener may start the next update.
    connect(m_set, &SignedSetUpdate::upToDate, this, [this](qint64 serial) {
        abort();
        Q_EMIT upToDate(serial);
    });
    connect(m_set, &SignedSetUpdate::refused, this, [this](const QString &reason) {
        abort();
        Q_EMIT refused(reason);
    });
    connect(m_set, &SignedSetUpdate::failed, this, [this](const QString &reason) {
        abort();
        Q_EMIT failed(reason);
    });
    connect(m_set, &SignedSetUpdate::installed, this,
            [this](qint64, qint64 signedAt, qsizetype definitionCount, qsizetype) {
                onInstalled(signedAt, definitionCount);
            });
    m_set->start(key);
}

void SetUpdateRoad::abort()
{
    if (!m_set)
        return;
    SignedSetUpdate *set = m_set;
    m_set = nullptr;
    // m_set is already null here, so a signal sent during this call finds isRunning() false and a
    // nested abort() returns at once.
    set->abort();
    set->deleteLater(); // it may be emitting the signal that brought us here
}

void SetUpdateRoad::onMissing()
{
    // Let go first, as with the other endings, so that a listener to either signal below may start
    // anew.
    abort();
    if (const std::optional<SetManifest> installed =
            SetInstaller(m_services.settings.programFolder()).installed()) {
        Q_EMIT refused(tr("the update server publishes no signed set (%1), and set %2 is "
                          "installed: single files are no longer taken")
                           .arg(SetManifest::fileName())
                           .arg(installed->serial));
        return;
    }
    Q_EMIT oneFileRoadOpen();
}

void SetUpdateRoad::onInstalled(qint64 signedAt, qsizetype definitionCount)
{
    abort();
    Q_EMIT installed(signedAt, definitionCount, installedServerAddress());
}

QString SetUpdateRoad::installedServerAddress() const
{
    const std::optional<SetManifest> set =
        SetInstaller(m_services.settings.programFolder()).installed();
    // The manifest is asked first because a ServerIP.txt fetched on its own may lie in the folder;
    // its address must not be reported as coming from the set.
    if (!set || !set->entry(ServerAddressFile::fileName()))
        return {};
    // A listed file that yields no value gives an empty address, the same answer as a set without
    // one.
    return m_services.settings.readValue(ServerAddressFile::fileName()).value_or(QString());
}

} // namespace brindle
