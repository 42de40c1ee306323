#include "platform/linux/instance_beacon.h"

#include "platform/path_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

namespace brindle {

namespace {

// A call is one line naming what it asks. A scan request goes on with one
// line per path, in base64 (a name may hold any byte, a newline too), and
// ends with an empty line.
constexpr char kShowRequest[] = "show\n";
constexpr char kShownReply[] = "shown\n";
constexpr char kScanRequest[] = "scan\n";
constexpr char kScanningReply[] = "scanning\n";
// A path's line: its base64, the line end and room to spare.
constexpr qint64 kMaxLineBytes = (InstanceBeacon::kMaxPathBytes + 2) / 3 * 4 + 8;

} // namespace

// What one caller has sent of a scan request so far.
struct ScanRequestReading {
    bool scanning = false;
    QStringList paths;
};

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
        auto reading = std::make_shared<ScanRequestReading>();
        connect(caller, &QLocalSocket::readyRead, this, [this, caller, reading] {
            while (caller->canReadLine()) {
                const QByteArray line = caller->readLine(kMaxLineBytes);
                if (!line.endsWith('\n') || !takeLine(*caller, *reading, line)) {
                    caller->disconnectFromServer();
                    return;
                }
            }
            // A line longer than any path's is no call of ours.
            if (caller->bytesAvailable() > kMaxLineBytes)
                caller->disconnectFromServer();
        });
    }
}

// One line of a call; false when the call is over (answered or refused).
bool InstanceBeacon::takeLine(QLocalSocket &caller, ScanRequestReading &reading,
                              const QByteArray &line)
{
    if (!reading.scanning) {
        if (line == kShowRequest) {
            Q_EMIT showRequested();
            caller.write(kShownReply);
            return false;
        }
        reading.scanning = line == kScanRequest;
        return reading.scanning;
    }
    if (line == "\n") {
        Q_EMIT showRequested();
        Q_EMIT scanRequested(reading.paths);
        caller.write(kScanningReply);
        return false;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(line.chopped(1), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxPathBytes ||
        reading.paths.size() >= kMaxScanPaths || !decoded.decoded.startsWith('/'))
        return false;
    reading.paths.append(path_text::fromBytes(decoded.decoded));
    return true;
}

bool InstanceBeacon::callRunningCopy(int timeoutMs) const
{
    return call(kShowRequest, kShownReply, timeoutMs);
}

bool InstanceBeacon::askRunningCopyToScan(const QList<QByteArray> &paths, int timeoutMs) const
{
    QByteArray request = kScanRequest;
    for (const QByteArray &path : paths)
        request += path.toBase64() + '\n';
    request += '\n';
    return call(request, kScanningReply, timeoutMs);
}

bool InstanceBeacon::call(const QByteArray &request, const QByteArray &reply, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(64) == reply;
}

} // namespace brindle
