/*
 * Holds a read-only connection to a local socket and turns every complete JSON line that names a
 * path into a desktop notice. The socket's own state changes drive the retries: each end of the
 * connection spends one of m_retriesLeft through the single-shot timer, and a connection that
 * succeeds fills the count again. Once the count is spent, a change in the watched folder is what
 * starts a new round. The timer, the folder watch and the constructor all enter through
 * connectToService(), which does nothing while a connection is open or being made.
 */
#include "protection/blocked_file_notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <pwd.h>
#include <unistd.h>

namespace brindle {

BlockedFileNotices::BlockedFileNotices(DesktopNotifications &notifications, QString socketPath,
                                       QObject *parent)
    : QObject(parent), m_notifications(notifications), m_socketPath(std::move(socketPath))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &BlockedFileNotices::connectToService);
    connect(&m_socket, &QLocalSocket::readyRead, this, &BlockedFileNotices::readLines);
    // Refused, cut or ended: it tries again a while later.
    connect(&m_socket, &QLocalSocket::stateChanged, this,
            [this](QLocalSocket::LocalSocketState state) {
                if (state == QLocalSocket::UnconnectedState)
                    retryLater();
                else if (state == QLocalSocket::ConnectedState)
                    m_retriesLeft = kRetries;
            });
    // The folder may not exist before the service has run, and a path that does not exist cannot
    // be watched. For "/run/brindle-guard/ann.socket" this gives "/run/brindle-guard" when that is
    // there, else its parent "/run".
    const QFileInfo socket(m_socketPath);
    const QString folder = socket.dir().exists() ? socket.absolutePath()
                                                 : QFileInfo(socket.absolutePath()).absolutePath();
    if (!m_socketPath.isEmpty())
        m_folderWatch.addPath(folder);
    connect(&m_folderWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
        m_retriesLeft = kRetries;
        connectToService();
    });
    connectToService();
}

BlockedFileNotices::~BlockedFileNotices()
{
    // The socket closes while the members are being destroyed, and that state change would run the
    // lambda above and start a retry in an object already half gone.
    m_socket.disconnect(this);
}

QString BlockedFileNotices::socketOfUser()
{
    // A user id without an entry gives a null pointer. The empty path that follows switches the
    // listening off: no folder is watched and connectToService() returns at once.
    const passwd *user = ::getpwuid(::getuid());
    return user ? QStringLiteral("/run/brindle-guard/") + QString::fromLocal8Bit(user->pw_name) +
                      QStringLiteral(".socket")
                : QString();
}

void BlockedFileNotices::connectToService()
{
    if (m_socketPath.isEmpty() || m_socket.state() != QLocalSocket::UnconnectedState)
        return;
    m_socket.connectToServer(m_socketPath, QIODevice::ReadOnly);
    // A refusal at once leaves the state as it was: no change tells of it.
    if (m_socket.state() == QLocalSocket::UnconnectedState)
        retryLater();
}

void BlockedFileNotices::retryLater()
{
    // A timer already running means this failure has been counted, so one reported twice costs a
    // single retry. From a full count, 12 tries 5000 ms apart cover about a minute.
    if (m_retriesLeft <= 0 || m_retry.isActive())
        return;
    --m_retriesLeft;
    m_retry.start();
}

std::optional<DesktopNotifications::Notice> BlockedFileNotices::noticeFor(const QByteArray &line)
{
    // Text that is not a JSON object yields an empty object here, so both path fields read as
    // empty and the line ends as no notice.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    QByteArray path = QFile::encodeName(object.value(QStringLiteral("path")).toString());
    if (path.isEmpty())
        path = QByteArray::fromBase64(
            object.value(QStringLiteral("path_base64")).toString().toLatin1());
    if (path.isEmpty())
        return std::nullopt;
    const QString shown = QFile::decodeName(path);
    // Without a slash lastIndexOf() gives -1, so the name starts at 0 and is the whole text;
    // "/home/ann/a.bin" gives "a.bin".
    const QString name = shown.mid(shown.lastIndexOf(u'/') + 1);
    return DesktopNotifications::Notice{QStringLiteral("Brindle blocked ") + name,
                                        shown + QStringLiteral("\n") +
                                            object.value(QStringLiteral("problem")).toString(),
                                        QString()};
}

void BlockedFileNotices::readLines()
{
    // One readyRead may bring several lines or part of one; an unfinished line stays in the buffer
    // until its end arrives.
    while (m_socket.canReadLine()) {
        const QByteArray line = m_socket.readLine(kMaxLineBytes);
        if (std::optional<DesktopNotifications::Notice> notice = noticeFor(line.trimmed()))
            m_notifications.notify(*notice);
    }
    // What is left here has no line end yet. Past 65536 bytes the connection is dropped, so the
    // buffer cannot grow without limit, and the state change leads to retryLater().
    if (m_socket.bytesAvailable() > kMaxLineBytes)
        m_socket.abort();
}

} // namespace brindle
