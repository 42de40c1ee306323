#pragma once

#include "livehelp/chat_color.h"
#include "livehelp/chat_lines.h"
#include "livehelp/frame_reader.h"
#include "livehelp/user_list.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;

namespace brindle {

class ChatColors;
class Clock;
class Prompts;
class SoundCue;
struct ChatFrame;

// The login fields of the chat window as the user typed them; the client
// trims them and writes the trimmed texts back.
struct ChatLoginFields {
    QString server;
    QString port;
    QString nickname;
};

// The network side of Live Help: one TCP connection to a chat server, the
// frames it sends and the frames it handles, and the connection's state as
// the window shows it. Every line it shows is announced through lineAppended()
// (and followed by the line sound); the window only draws.
class ChatClient : public QObject {
    Q_OBJECT
public:
    // Title of the chat's message boxes.
    static QString title();
    // Bytes handled per turn of the event loop, so that a flood cannot freeze the window.
    static constexpr qsizetype kReadChunk = 16 * 1024;
    // "> Error (n): description." (no second full stop when the description has one).
    static QString errorLine(int number, const QString &description);

    ChatClient(Prompts &prompts, const SoundCue &sounds, const Clock &clock, ChatColors &colors,
               QObject *parent = nullptr);
    ~ChatClient() override;

    // The Connect button: checks the fields, then starts a new attempt.
    bool connectToServer(ChatLoginFields &fields);
    // ESC: a new attempt with the fields as they stand, only after a lost connection.
    bool reconnectAfterLoss(ChatLoginFields &fields);
    // The Disconnect button: closes without a word to the server and empties the view.
    void disconnectFromServer();
    // Sends the message when connected. True when the message box should be emptied.
    bool send(const QString &message);
    // The nickname window's OK: disconnects, checks, and starts a new attempt under
    // the new nickname. False when a check failed (the chat then stays disconnected).
    bool changeNickname(ChatLoginFields &fields, QString &newNickname);
    // Closes the connection quietly (the window unloads).
    void closeSocket();

    const QString &currentNickname() const { return m_currentNickname; }
    const QString &statusText() const { return m_statusText; }
    // "On" after Connect, "Off" after Disconnect, empty before either.
    const QString &liveHelpStatus() const { return m_liveHelpStatus; }
    bool connectionLost() const { return m_connectionLost; }
    bool isConnected() const;
    const UserList &users() const { return m_users; }

Q_SIGNALS:
    void lineAppended(const brindle::ChatLine &line);
    void conversationCleared();
    void usersChanged();
    void statusTextChanged(const QString &text);
    // "XXX": the message box's text goes back to this colour.
    void messageColorReset(brindle::ChatColor color);
    // The nickname window switched Live Help off (the main window's status line follows).
    void liveHelpSwitchedOff();

private:
    bool checkFields(ChatLoginFields &fields, QString &nickname);
    void openConnection(const QString &host, quint16 port);
    void onConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void scheduleReading();
    void readArrivals();
    void apply(const ChatFrame &frame);
    void appendLine(const ChatLine &line);
    void appendSystemLine(const QString &text);
    void setStatusText(const QString &text);
    void clearUsers();

    Prompts &m_prompts;
    const SoundCue &m_sounds;
    const Clock &m_clock;
    ChatColors &m_colors;
    QPointer<QTcpSocket> m_socket;
    FrameReader m_receiveBuffer;
    UserList m_users;
    QString m_currentNickname;
    QString m_statusText;
    QString m_liveHelpStatus;
    bool m_connectionLost = false;
    bool m_readScheduled = false;
};

} // namespace brindle
