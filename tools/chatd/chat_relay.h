#pragma once

#include "livehelp/frame_reader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace brindle {

// The reference Live Help server: a room that every client joins with "CON"
// and talks in with "MSG". It answers a newcomer with "LST" (everyone's
// names), tells the others "ENT" and, when a client goes, "LEA"; it relays
// each "MSG" to everyone, the sender too, under the name the sender joined
// with. What a client sends is bounded, and a client that does not read what
// it is sent is let go.
class ChatRelay : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int maxClients = 50;
        qsizetype maxNicknameBytes = 32;
        qsizetype maxFrameBytes = FrameReader::kDefaultCap;
        // The text a client puts behind a frame's EOT (the time of day).
        qsizetype maxTrailerBytes = 64;
        // Unsent bytes a client may fall behind before it is disconnected.
        qint64 maxBacklogBytes = 1024 * 1024;
    };

    explicit ChatRelay(Limits limits, QObject *parent = nullptr);
    explicit ChatRelay(QObject *parent = nullptr) : ChatRelay(Limits{}, parent) {}
    ~ChatRelay() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Closes the room: no new clients, every connection closed.
    void stop();

    int clientCount() const { return int(m_clients.size()); }
    QStringList nicknames() const;

Q_SIGNALS:
    // One line for the operator: joins, leaves, refusals.
    void logLine(const QString &line);
    // Every byte a client sent, as it arrived (for tracing and tests).
    void bytesReceived(const QString &peer, const QByteArray &bytes);

private:
    struct Client;

    void acceptClients();
    void readFrom(Client *client);
    void handleFrame(Client *client, const QByteArray &frame);
    void join(Client *client, const QList<QByteArray> &fields);
    void relayMessage(Client *client, const QList<QByteArray> &fields);
    void sendTo(Client *client, const QByteArray &bytes);
    void sendToAll(const QByteArray &bytes, const Client *except);
    void dropClient(Client *client, const QString &reason);
    void forget(Client *client);
    QByteArray userList() const;

    Limits m_limits;
    QTcpServer *m_server = nullptr;
    QList<Client *> m_clients;
};

} // namespace brindle
