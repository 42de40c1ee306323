#include "livehelp/chat_client.h"

#include "core/sound_cue.h"
#include "livehelp/chat_colors.h"
#include "livehelp/chat_lines.h"
#include "livehelp/chat_links.h"
#include "livehelp/chat_protocol.h"
#include "livehelp/chat_time_text.h"
#include "livehelp/windows_1252.h"
#include "platform/clock.h"
#include "platform/prompts.h"

#include <QTcpSocket>
#include <QTimer>

namespace brindle {

namespace {

// Qt holds no more than this of unread data; beyond it TCP makes the server wait.
constexpr qint64 kSocketReadBuffer = 256 * 1024;

// The numbers users and support staff know from the Windows client for the
// common failures; other failures keep Qt's own code.
int errorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::SocketAccessError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    default:
        return int(error);
    }
}

std::optional<quint16> portNumber(const QString &text)
{
    bool digitsOnly = !text.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (!digitsOnly)
        return std::nullopt;
    bool fits = false;
    const uint port = text.toUInt(&fits);
    // 0 is a number like any other: the attempt is made and the socket's
    // error says why it failed.
    if (!fits || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

QString ChatClient::title()
{
    return QStringLiteral("Brindle  Live Help");
}

QString ChatClient::errorLine(int number, const QString &description)
{
    QString line =
        QStringLiteral("> Error (") + QString::number(number) + QStringLiteral("): ") + description;
    if (!description.endsWith(QLatin1Char('.')))
        line += QLatin1Char('.');
    return line;
}

ChatClient::ChatClient(Prompts &prompts, const SoundCue &sounds, const Clock &clock,
                       ChatColors &colors, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_sounds(sounds), m_clock(clock), m_colors(colors),
      m_statusText(QStringLiteral("Not connected."))
{
}

ChatClient::~ChatClient()
{
    closeSocket();
}

bool ChatClient::checkFields(ChatLoginFields &fields, QString &nickname)
{
    fields.server = fields.server.trimmed();
    fields.port = fields.port.trimmed();
    nickname = nickname.trimmed();
    if (fields.server.isEmpty() || fields.port.isEmpty() || nickname.isEmpty()) {
        m_prompts.inform(title(), QStringLiteral("Please fill in all fields!"),
                         Prompts::Icon::Error);
        return false;
    }
    // Every TCP port is accepted, not only those that fit a signed 16-bit number.
    if (!portNumber(fields.port)) {
        m_prompts.inform(title(), QStringLiteral("Invalid port value!"), Prompts::Icon::Error);
        return false;
    }
    return true;
}

bool ChatClient::connectToServer(ChatLoginFields &fields)
{
    if (!checkFields(fields, fields.nickname))
        return false;
    m_currentNickname = fields.nickname;
    openConnection(fields.server, *portNumber(fields.port));
    appendSystemLine(QStringLiteral("> Connecting to ") + fields.server + QLatin1Char(':') +
                     fields.port + QStringLiteral("..."));
    appendSystemLine(QStringLiteral("Welcome to Live Help, there is a Server Mod on, so if you "
                                    "need help, please ask a question."));
    appendSystemLine(QStringLiteral("Join our NEW Forum at ") + ChatLinks::supportForumAddress());
    // Both are set when the attempt starts, not when the socket connects.
    setStatusText(QStringLiteral("Connected!"));
    m_liveHelpStatus = QStringLiteral("On");
    return true;
}

bool ChatClient::reconnectAfterLoss(ChatLoginFields &fields)
{
    return m_connectionLost && connectToServer(fields);
}

void ChatClient::disconnectFromServer()
{
    closeSocket();
    setStatusText(QStringLiteral("Not Connected."));
    clearUsers();
    Q_EMIT conversationCleared();
    m_liveHelpStatus = QStringLiteral("Off");
}

bool ChatClient::send(const QString &message)
{
    if (message.isEmpty())
        return false;
    if (!isConnected()) {
        appendLine(chat_lines::systemLine(QStringLiteral("> Not connected! Cannot send message."),
                                          m_colors.typingColor()));
        return false;
    }
    m_socket->write(chat_protocol::messageFrame(m_currentNickname, message,
                                                ChatTimeText::timeOfDay(m_clock.now().time())));
    return true;
}

bool ChatClient::changeNickname(ChatLoginFields &fields, QString &newNickname)
{
    closeSocket();
    setStatusText(QStringLiteral("Not Connected."));
    clearUsers();
    Q_EMIT liveHelpSwitchedOff();
    if (!checkFields(fields, newNickname))
        return false;
    m_currentNickname = newNickname;
    openConnection(fields.server, *portNumber(fields.port));
    setStatusText(QStringLiteral("Connected!"));
    return true;
}

bool ChatClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ChatClient::closeSocket()
{
    if (!m_socket)
        return;
    // The old socket says nothing more to us; it finishes sending what it holds
    // and then goes away on its own.
    QTcpSocket *old = m_socket;
    m_socket = nullptr;
    old->disconnect(this);
    if (old->state() == QAbstractSocket::UnconnectedState) {
        old->deleteLater();
        return;
    }
    connect(old, &QAbstractSocket::disconnected, old, &QObject::deleteLater);
    connect(old, &QAbstractSocket::errorOccurred, old, &QObject::deleteLater);
    old->disconnectFromHost();
    if (old->state() == QAbstractSocket::UnconnectedState)
        old->deleteLater();
}

void ChatClient::openConnection(const QString &host, quint16 port)
{
    closeSocket();
    m_connectionLost = false;
    // A fragment left by the last connection belongs to no frame of the next one.
    m_receiveBuffer.clear();
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(kSocketReadBuffer);
    connect(m_socket, &QAbstractSocket::connected, this, &ChatClient::onConnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &ChatClient::onSocketError);
    connect(m_socket, &QIODevice::readyRead, this, &ChatClient::scheduleReading);
    m_socket->connectToHost(host, port);
}

void ChatClient::onConnected()
{
    appendSystemLine(QStringLiteral("> Connected!"));
    m_socket->write(chat_protocol::connectFrame(m_currentNickname));
}

void ChatClient::onSocketError(QAbstractSocket::SocketError error)
{
    const QString description = m_socket ? m_socket->errorString() : QString();
    // What the server sent before it went away is shown before the loss; Qt
    // holds at most kSocketReadBuffer of it.
    while (m_socket && m_socket->bytesAvailable() > 0)
        readArrivals();
    closeSocket();
    m_connectionLost = true;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        appendSystemLine(QStringLiteral("> The connection to the server was lost! Press the "
                                        "[ESC] key to re-connect."));
        return;
    }
    appendSystemLine(errorLine(errorNumber(error), description));
    appendSystemLine(QStringLiteral("> Press the [ESC] key to re-connect."));
}

void ChatClient::scheduleReading()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_readScheduled = false;
        readArrivals();
    });
}

void ChatClient::readArrivals()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->read(kReadChunk);
    const FrameReader::Result result = m_receiveBuffer.feed(bytes);
    for (const QByteArray &frame : result.frames) {
        if (const std::optional<ChatFrame> handled =
                chat_protocol::dispatch(Windows1252::decode(frame)))
            apply(*handled);
        if (!m_socket) // a handler's message box may have let the connection go
            return;
    }
    if (result.framesDropped > 0)
        appendSystemLine(QStringLiteral("> A message from the server was too long and has "
                                        "been dropped."));
    if (m_socket && m_socket->bytesAvailable() > 0)
        scheduleReading();
}

void ChatClient::apply(const ChatFrame &frame)
{
    switch (frame.kind) {
    case ChatFrame::Kind::Message:
        appendLine(chat_lines::chatMessageLine(frame.nickname, frame.text, m_currentNickname));
        break;
    case ChatFrame::Kind::UserList:
        m_users.replace(frame.names);
        Q_EMIT usersChanged();
        break;
    case ChatFrame::Kind::Presence:
        appendLine(chat_lines::presenceLine(frame.nickname, frame.joined, m_currentNickname));
        if (frame.joined ? m_users.add(frame.nickname) : m_users.remove(frame.nickname))
            Q_EMIT usersChanged();
        break;
    case ChatFrame::Kind::ResetTyping:
        Q_EMIT messageColorReset(m_colors.typingColor());
        break;
    }
}

void ChatClient::appendLine(const ChatLine &line)
{
    Q_EMIT lineAppended(line);
    m_sounds.play(chat_lines::kLineSound);
}

void ChatClient::appendSystemLine(const QString &text)
{
    appendLine(chat_lines::systemLine(text, m_colors.serverMessageColor()));
}

void ChatClient::setStatusText(const QString &text)
{
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

void ChatClient::clearUsers()
{
    m_users.clear();
    Q_EMIT usersChanged();
}

} // namespace brindle
