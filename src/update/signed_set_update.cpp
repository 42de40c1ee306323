/*
 * Runs an update as a chain of downloads, each started by the end of the one before: manifest,
 * signature, then the changed files one at a time. The manifest is parsed only after its signature
 * holds, and its entries then steer the rest through m_next and m_pending. Files are written to a
 * staging area and checked there, and installSet() runs when m_pending is empty. A single
 * m_request serves all downloads, so each finishing handler releases it before the next fetch().
 * m_staging records whether a run that stops early has staged files to clear away.
 */
#include "update/signed_set_update.h"

#include "definitions/definition_database.h"
#include "signatures/hash_list_reader.h"
#include "update/sha256_digest.h"
#include "update/signature_verifier.h"
#include "update/signing_time.h"
#include "update/trusted_comment.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace brindle {

namespace {

QString statusReason(int status)
{
    return QObject::tr("the update server answered %1").arg(HttpDownload::describeStatus(status));
}

// A hash list of the set must read whole: a publisher's list has no line
// that the scan would pass over. Read in pieces, as the scan reads lists.
QString listProblem(const QString &path, QFile &file)
{
    // A file whose name belongs to no hash list format has nothing to check here, and an empty
    // string means no problem.
    const std::optional<HashListFormat> format = hashListFormatOf(QFileInfo(path).fileName());
    if (!format)
        return {};
    HashListReader reader(*format, [](const HashListLine &) { return true; });
    QByteArray piece(1 << 20, Qt::Uninitialized);
    qint64 got = 0;
    // The loop ends on 0 at the end of the file and on a negative value after an error; the two
    // are told apart below, before the tally is trusted.
    while ((got = file.read(piece.data(), piece.size())) > 0)
        reader.feed(QByteArrayView(piece.constData(), got));
    reader.finish();
    if (got < 0)
        return file.errorString();
    if (reader.tally().skipped() == 0)
        return {};
    return QObject::tr("%1 has %2 lines that are not signatures")
        .arg(path)
        .arg(reader.tally().skipped());
}

} // namespace

// The installer works in the folder that holds the main database file.
SignedSetUpdate::SignedSetUpdate(QNetworkAccessManager &network, const DefinitionDatabase &database,
                                 QUrl baseUrl, Limits limits, QObject *parent)
    : QObject(parent), m_network(network), m_database(database), m_baseUrl(std::move(baseUrl)),
      m_limits(limits),
      m_installer(
          QFileInfo(database.databasePath(DefinitionDatabase::mainDatabaseName())).absolutePath())
{
}

SignedSetUpdate::~SignedSetUpdate()
{
    abort();
}

bool SignedSetUpdate::isRunning() const
{
    return !m_request.isNull();
}

void SignedSetUpdate::abort()
{
    // The request goes first, so that no further chunk is written to a file that dropStage() has
    // closed.
    release();
    dropStage();
}

void SignedSetUpdate::dropStage()
{
    if (m_file.isOpen())
        m_file.close();
    // Recovery runs only if this run began staging and has not yet handed the set to install().
    if (!m_staging)
        return;
    m_staging = false;
    QString ignored; // the next install or start tries again
    m_installer.recover(&ignored);
}

void SignedSetUpdate::refuse(const QString &reason)
{
    release();
    dropStage();
    // The signal comes last, when the request and the staged files are already dealt with. fail()
    // keeps the same order.
    Q_EMIT refused(reason);
}

void SignedSetUpdate::fail(const QString &reason)
{
    release();
    dropStage();
    Q_EMIT failed(reason);
}

void SignedSetUpdate::release()
{
    if (!m_request)
        return;
    HttpDownload *request = m_request;
    // Cleared before abort(), so that a nested call to release() returns at once.
    m_request = nullptr;
    request->abort();
    request->deleteLater(); // it may be emitting the signal that brought us here
}

QUrl SignedSetUpdate::urlOf(const QString &path) const
{
    QUrl url = m_baseUrl;
    // A base path of /sets and an entry main.mdb give /sets/main.mdb.
    url.setPath(m_baseUrl.path() + u'/' + path);
    return url;
}

void SignedSetUpdate::start(const MinisignPublicKey &key)
{
    m_key = key;
    m_manifestText.clear();
    m_signatureText.clear();
    m_downloaded = 0;
    fetch(urlOf(SetManifest::fileName()), m_limits.manifest, &m_manifestText,
          &SignedSetUpdate::onManifestFinished);
    // fetch() lets a 404 pass, so each caller adds its own meaning for it. Here it is missing(),
    // which is neither a refusal nor a failure.
    connect(m_request, &HttpDownload::responseStarted, this, &SignedSetUpdate::onManifestResponse);
}

void SignedSetUpdate::fetch(const QUrl &url, HttpDownload::Limits limits, QByteArray *body,
                            void (SignedSetUpdate::*finished)())
{
    m_request = new HttpDownload(m_network, url, limits, this);
    connect(m_request, &HttpDownload::responseStarted, this, [this](int status) {
        if (status != 200 && status != 404)
            fail(statusReason(status));
    });
    // Manifest and signature are collected in a member that outlasts the request. Set files pass
    // null, because downloadNext() connects a handler that writes them to disk.
    if (body)
        connect(m_request, &HttpDownload::dataAvailable, this,
                [body](const QByteArray &chunk) { body->append(chunk); });
    connect(m_request, &HttpDownload::finished, this, finished);
    connect(m_request, &HttpDownload::failed, this, &SignedSetUpdate::fail);
    m_request->start();
}

void SignedSetUpdate::onManifestResponse(int status)
{
    if (status != 404)
        return;
    release();
    Q_EMIT missing();
}

void SignedSetUpdate::onManifestFinished()
{
    release();
    fetch(urlOf(SetManifest::signatureFileName()), m_limits.signature, &m_signatureText,
          &SignedSetUpdate::onSignatureFinished);
    connect(m_request, &HttpDownload::responseStarted, this, [this](int status) {
        if (status == 404)
            refuse(tr("the set's manifest has no signature (%1)")
                       .arg(SetManifest::signatureFileName()));
    });
}

void SignedSetUpdate::onSignatureFinished()
{
    release();
    // The signature is checked over the bytes as received, before any of them is interpreted.
    const SignatureCheck check = SignatureVerifier(*m_key).verify(m_manifestText, m_signatureText);
    // The request is released and nothing is staged yet, so refused() can be emitted without the
    // clean-up in refuse().
    if (!check.verified()) {
        Q_EMIT refused(tr("the set's manifest: %1").arg(check.reason));
        return;
    }
    // Besides judging the manifest, refusalOf() fills m_next, so everything below that uses m_next
    // depends on this call.
    const QString refusal = refusalOf(check.trustedComment);
    if (!refusal.isEmpty()) {
        Q_EMIT refused(refusal);
        return;
    }
    Q_EMIT verified(m_key->keyIdText(), m_next.serial, check.trustedComment);
    const std::optional<SetManifest> installed = m_installer.installed();
    // A lower serial was already refused, so past this point the set is newer than the installed
    // one, or none is installed.
    if (installed && installed->serial == m_next.serial) {
        Q_EMIT upToDate(m_next.serial);
        return;
    }
    QString problem;
    // Set before the attempt, so that fail() also clears away a staging that stopped halfway.
    m_staging = true;
    if (!m_installer.beginStaging(&problem)) {
        fail(problem);
        return;
    }
    m_pending = m_installer.changedEntries(m_next);
    downloadNext();
}

QString SignedSetUpdate::refusalOf(const QString &trustedComment)
{
    const TrustedComment comment = TrustedComment::parse(trustedComment);
    // The signature proves which key signed the text, not what the text is for. The file name in
    // the signed comment ties it to the manifest, and the optional values tested here are
    // dereferenced below.
    if (comment.file != SetManifest::fileName() || !comment.serial || !comment.timestamp)
        return tr("the manifest's signature does not carry file:%1, serial:N and timestamp:T "
                  "in its trusted comment")
            .arg(SetManifest::fileName());
    QString problem;
    std::optional<SetManifest> manifest = SetManifest::parse(m_manifestText, &problem);
    if (!manifest)
        return tr("the set's manifest is unusable: %1").arg(problem);
    if (manifest->serial != *comment.serial || manifest->signedAt != *comment.timestamp)
        return tr("the manifest's serial or time differs from its signature's");
    m_next = std::move(*manifest);
    const std::optional<SetManifest> installed = m_installer.installed();
    // Equal serials pass and end as up to date. With set 12 installed, 11 is refused, 12 is up to
    // date and 13 goes on to be installed.
    if (installed && m_next.serial < installed->serial)
        return tr("the server's set %1 is older than the installed set %2: older definitions "
                  "are never installed again")
            .arg(m_next.serial)
            .arg(installed->serial);
    // Every path is tested before the first download, so one bad entry refuses the whole set
    // before anything is staged.
    for (const SetEntry &entry : m_next.entries)
        if (m_installer.targetPath(entry.path).isEmpty())
            return tr("the path \"%1\" leads outside the program folder").arg(entry.path);
    return {};
}

void SignedSetUpdate::downloadNext()
{
    // Also reached on the first call when no file has changed; the new manifest is then installed
    // without any download.
    if (m_pending.isEmpty()) {
        installSet();
        return;
    }
    // The entry stays first in the list while its download runs, as the 404 handler reads its path
    // there. onFileFinished() takes it out.
    const SetEntry &entry = m_pending.first();
    const QString staged = m_installer.stagedPath(entry.path);
    QDir().mkpath(QFileInfo(staged).absolutePath());
    m_file.setFileName(staged);
    m_digest = std::make_unique<Sha256>();
    m_writtenBack = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(tr("the download could not be stored in %1 (%2)").arg(staged, m_file.errorString()));
        return;
    }
    // With a general limit of 100 MB and an entry of 5 MB, the download may bring 5 MB. An empty
    // entry still gets a limit of 1, and fileProblem() compares the exact size afterwards.
    HttpDownload::Limits limits = m_limits.file;
    // A file longer than the manifest says is not the one it lists.
    limits.maxBodyBytes = qMax<qint64>(1, qMin(limits.maxBodyBytes, entry.size));
    fetch(urlOf(entry.path), limits, nullptr, &SignedSetUpdate::onFileFinished);
    connect(m_request, &HttpDownload::responseStarted, this, [this](int status) {
        if (status == 404)
            refuse(
                tr("the set lists %1, which the server does not have").arg(m_pending.first().path));
    });
    connect(m_request, &HttpDownload::dataAvailable, this, [this](const QByteArray &chunk) {
        // Hashed as it arrives: what reaches the checks was hashed once, here.
        m_digest->add(chunk);
        // fail() closes the file and drops the stage, so the handler must not go on to
        // startWriteBack().
        if (m_file.write(chunk) != chunk.size()) {
            fail(tr("the download could not be stored (%1)").arg(m_file.errorString()));
            return;
        }
        startWriteBack();
    });
}

// The disk starts writing a large download while the rest arrives, so that
// the flush before the install has little left to wait for.
void SignedSetUpdate::startWriteBack()
{
    constexpr qint64 kPiece = qint64(1) << 20;
    const qint64 written = m_file.pos();
    // pos() also counts bytes still in QFile's buffer, and the kernel can write out only what it
    // has been given, hence the flush. With chunks of 300 KiB, the fourth brings the total to 1200
    // KiB and starts the range from 0; the next range starts at 2400 KiB. This only gives the disk
    // a head start: fsync() in onFileFinished() is what waits for the data.
    if (written - m_writtenBack < kPiece || !m_file.flush())
        return;
    ::sync_file_range(m_file.handle(), m_writtenBack, written - m_writtenBack,
                      SYNC_FILE_RANGE_WRITE);
    m_writtenBack = written;
}

void SignedSetUpdate::onFileFinished()
{
    release();
    // Closing hands the last buffered bytes to the kernel, so the fsync() and the size check below
    // see the whole file.
    m_file.close();
    // Taken by value, because the entry is still needed after it has left the list.
    const SetEntry entry = m_pending.takeFirst();
    // The file goes to the disk while it is checked: the install's flush of
    // it then has nothing left to wait for.
    const int fd = ::open(QFile::encodeName(m_installer.stagedPath(entry.path)).constData(),
                          O_RDONLY | O_CLOEXEC);
    // The thread owns the descriptor and closes it, while this thread goes on to check the file.
    std::thread flush([fd] {
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    });
    const QString problem = fileProblem(entry, m_digest->result());
    // Joined before any return, since destroying a joinable std::thread ends the program. It also
    // keeps refuse() from clearing the stage while the flush is running.
    flush.join();
    if (!problem.isEmpty()) {
        refuse(problem);
        return;
    }
    ++m_downloaded;
    downloadNext();
}

QString SignedSetUpdate::fileProblem(const SetEntry &entry, const QByteArray &sha256) const
{
    const QString staged = m_installer.stagedPath(entry.path);
    // The hash covers the bytes that arrived and the size is that of the staged file, so a file
    // cut short on disk is noticed too.
    if (QFileInfo(staged).size() != entry.size || sha256 != entry.sha256)
        return tr("%1 is not the file the signed manifest lists (its size or SHA-256 differs)")
            .arg(entry.path);
    QFile file(staged);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // A trial load from the staged copy: the definitions are thrown away and only success counts,
    // so an unusable database is refused before it replaces the installed one.
    if (entry.path.endsWith(u".mdb", Qt::CaseInsensitive)) {
        QStringList definitions;
        QString problem;
        if (!m_database.loadDefinitionListFrom(file.readAll(), definitions, &problem))
            return tr("%1 is not a usable definition database (%2)").arg(entry.path, problem);
    }
    return listProblem(entry.path, file);
}

void SignedSetUpdate::installSet()
{
    QString problem;
    m_staging = false; // from the journal on, recovery finishes the install
    // With m_staging already false, a failure is emitted directly, and neither it nor a later
    // abort() makes dropStage() run recovery.
    if (!m_installer.install(m_next, m_signatureText, &problem)) {
        Q_EMIT failed(problem);
        return;
    }
    // The database's date (the Main page's and the updater's) is when its
    // publisher signed the set, not when it happened to arrive here.
    if (m_next.entry(DefinitionDatabase::mainDatabaseName()))
        SigningTime::dateDatabase(m_database.databasePath(DefinitionDatabase::mainDatabaseName()),
                                  m_next.signedAt);
    // Counted from the database in its installed place, so the number also holds when this set
    // brought no new database file.
    QStringList definitions;
    m_database.loadDefinitionList(definitions, &problem);
    Q_EMIT installed(m_next.serial, m_next.signedAt, definitions.size(), m_downloaded);
}

} // namespace brindle
