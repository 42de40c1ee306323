#include "platform/linux/instance_beacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace brindle {

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShownReply[] = "shown\n";

} // namespace

InstanceBeacon::InstanceBeacon(const QString &programFolder, QObject *parent)
    : QObject(parent), m_socketPath(socketPathFor(programFolder))
{
}

QString InstanceBeacon::socketPathFor(const QString &programFolder)
{
    // A hash keeps the path short (a socket path has room for 107 bytes) and
    // names the same folder alike however it was reached.
    QString canonical = QFileInfo(programFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // Qt makes the runtime folder private to the user when it has to create it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("brindle-%1.socket").arg(QLatin1String(hash)));
}

bool InstanceBeacon::listen()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the folder's lock listens, so a socket already there
    // belongs to a copy that has ended.
    QLocalServer::removeServer(m_socketPath);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceBeacon::answer);
    return m_server->listen(m_socketPath);
}

void InstanceBeacon::answer()
{
    while (QLocalSocket *caller = m_server->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] {
            if (!caller->canReadLine())
                return;
            if (caller->readLine(64) == kShowRequest) {
                Q_EMIT showRequested();
                caller->write(kShownReply);
            }
            caller->disconnectFromServer();
        });
    }
}

bool InstanceBeacon::callRunningCopy(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(64) == kShownReply;
}

} // namespace brindle
