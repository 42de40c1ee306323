#include "chat_relay.h"

#include "livehelp/windows_1252.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace brindle {

namespace {

constexpr char kStx = 2;
constexpr char kEot = 4;

QByteArray frame(const QByteArray &verb, std::initializer_list<QByteArray> fields)
{
    QByteArray bytes = verb;
    for (const QByteArray &field : fields)
        bytes += kStx + field;
    return bytes + kEot;
}

bool acceptableNickname(const QByteArray &nickname, qsizetype maxBytes)
{
    if (nickname.isEmpty() || nickname.size() > maxBytes)
        return false;
    // Control characters would break the frames and the CR LF separated user list.
    for (const char c : nickname) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

} // namespace

struct ChatRelay::Client {
    QTcpSocket *socket = nullptr;
    QString peer;
    FrameReader reader;
    QByteArray nickname; // empty until "CON"
    bool joined = false;
};

ChatRelay::ChatRelay(Limits limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ChatRelay::acceptClients);
}

ChatRelay::~ChatRelay()
{
    stop();
}

bool ChatRelay::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 ChatRelay::port() const
{
    return m_server->serverPort();
}

QString ChatRelay::errorString() const
{
    return m_server->errorString();
}

void ChatRelay::stop()
{
    m_server->close();
    const QList<Client *> clients = m_clients;
    for (Client *client : clients) {
        client->socket->disconnect(this);
        client->socket->disconnectFromHost();
        forget(client);
    }
}

QStringList ChatRelay::nicknames() const
{
    QStringList names;
    for (const Client *client : m_clients) {
        if (client->joined)
            names.append(Windows1252::decode(client->nickname));
    }
    return names;
}

void ChatRelay::acceptClients()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const QString peer =
            socket->peerAddress().toString() + u':' + QString::number(socket->peerPort());
        if (m_clients.size() >= m_limits.maxClients) {
            Q_EMIT logLine(QStringLiteral("refused ") + peer +
                           QStringLiteral(": the room is full"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *client = new Client{socket, peer, FrameReader(m_limits.maxFrameBytes), {}, false};
        m_clients.append(client);
        connect(socket, &QIODevice::readyRead, this, [this, client] { readFrom(client); });
        connect(socket, &QAbstractSocket::disconnected, this,
                [this, client] { dropClient(client, QString()); });
    }
}

void ChatRelay::readFrom(Client *client)
{
    while (client->socket->bytesAvailable() > 0) {
        const QByteArray bytes = client->socket->read(m_limits.maxFrameBytes);
        Q_EMIT bytesReceived(client->peer, bytes);
        const FrameReader::Result result = client->reader.feed(bytes);
        if (result.framesDropped > 0)
            Q_EMIT logLine(QStringLiteral("dropped an over-long frame from ") + client->peer);
        for (const QByteArray &received : result.frames) {
            handleFrame(client, received);
            if (!m_clients.contains(client))
                return;
        }
    }
}

void ChatRelay::handleFrame(Client *client, const QByteArray &received)
{
    // A client puts the time of day behind each message's EOT, so a frame may
    // start with that text: the verb is the three bytes before the first STX.
    const qsizetype firstStx = received.indexOf(kStx);
    if (firstStx < 3 || firstStx - 3 > m_limits.maxTrailerBytes)
        return;
    const QByteArray body = received.sliced(firstStx - 3);
    const QList<QByteArray> fields = body.split(kStx);
    const QByteArray verb = fields.first();
    if (verb == "CON")
        join(client, fields);
    else if (verb == "MSG")
        relayMessage(client, fields);
}

void ChatRelay::join(Client *client, const QList<QByteArray> &fields)
{
    if (client->joined)
        return; // one name per connection; a new name means a new connection
    const QByteArray nickname = fields.value(1);
    if (fields.size() != 2 || !acceptableNickname(nickname, m_limits.maxNicknameBytes)) {
        dropClient(client, QStringLiteral("refused the nickname of ") + client->peer);
        return;
    }
    client->nickname = nickname;
    client->joined = true;
    Q_EMIT logLine(QStringLiteral("join ") + Windows1252::decode(nickname) +
                   QStringLiteral(" from ") + client->peer);
    sendTo(client, frame("LST", {userList()}));
    sendToAll(frame("ENT", {nickname}), client);
}

void ChatRelay::relayMessage(Client *client, const QList<QByteArray> &fields)
{
    if (!client->joined)
        return;
    // The name is the one the sender joined with, whatever the frame claims.
    sendToAll(frame("MSG", {client->nickname, fields.value(2)}), nullptr);
}

QByteArray ChatRelay::userList() const
{
    QByteArray names;
    for (const Client *client : m_clients) {
        if (client->joined)
            names += client->nickname + "\r\n";
    }
    return names;
}

void ChatRelay::sendTo(Client *client, const QByteArray &bytes)
{
    client->socket->write(bytes);
    if (client->socket->bytesToWrite() > m_limits.maxBacklogBytes)
        dropClient(client, client->peer + QStringLiteral(" does not read what it is sent"));
}

void ChatRelay::sendToAll(const QByteArray &bytes, const Client *except)
{
    const QList<Client *> clients = m_clients;
    for (Client *client : clients) {
        if (client != except && client->joined && m_clients.contains(client))
            sendTo(client, bytes);
    }
}

void ChatRelay::dropClient(Client *client, const QString &reason)
{
    if (!m_clients.contains(client))
        return;
    if (!reason.isEmpty())
        Q_EMIT logLine(reason);
    client->socket->disconnect(this);
    client->socket->abort();
    const bool wasJoined = client->joined;
    const QByteArray nickname = client->nickname;
    forget(client);
    if (wasJoined) {
        Q_EMIT logLine(QStringLiteral("leave ") + Windows1252::decode(nickname));
        sendToAll(frame("LEA", {nickname}), nullptr);
    }
}

void ChatRelay::forget(Client *client)
{
    m_clients.removeOne(client);
    client->socket->deleteLater();
    delete client;
}

} // namespace brindle
