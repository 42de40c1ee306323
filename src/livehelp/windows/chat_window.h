#pragma once

#include "livehelp/chat_client.h"
#include "livehelp/chat_colors.h"
#include "livehelp/conversation_log.h"
#include "livehelp/conversation_record.h"
#include "livehelp/server_address_refresh.h"
#include "livehelp/windows/chat_window_services.h"

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace brindle {

class ChatOptionsWindow;
class ColorSwatch;
class ConversationView;
class NicknameWindow;

// "Brindle  Live Help", the chat window chatclient. It owns one chat
// connection, shows its lines and users, and carries the clock, the
// conversation log, the nickname window and the chat options. Closing it
// closes the connection and stores the server address; it is deleted on close,
// so every opening starts from the design values.
class ChatWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChatWindow(const ChatWindowServices &services, QWidget *parent = nullptr);
    ~ChatWindow() override;

    // Runs the loading steps, the window still hidden. False when another copy
    // of the program is running: the user is told and the window closes (and is
    // deleted) again.
    bool load();
    // load(), then shows the window.
    bool open();

    // The MP3 player's frame goes into the place kept for it in the login frame.
    void setPlayerFrame(QWidget *frame);

    ChatClient &client() { return m_client; }
    ChatColors &colors() { return m_colors; }

Q_SIGNALS:
    // "Chat Terms of Service": the terms-of-service window should open.
    void termsOfServiceRequested();
    // The nickname window switched Live Help off: the main window's Live Help
    // status line reads "Live Help status: OFF" again.
    void liveHelpSwitchedOff();
    // The player must stop and close its song (the window loads and unloads).
    void playerStopRequested();
    // The window is closing (by the user or at program exit).
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Layout (chat_window_layout.cpp).
    void buildLayout();
    QGroupBox *buildLoginFrame();
    QGroupBox *buildSessionFrame();
    void buildMenus(QVBoxLayout *column);

    // What the controls do.
    void connectControls();
    ChatLoginFields loginFields() const;
    void showLoginFields(const ChatLoginFields &fields);
    void connectToServer();
    void reconnectAfterLoss();
    void sendMessage();
    void showUsers();
    void tickClock();
    void saveConversationLog();
    void changeNickname();
    void acceptNickname(const QString &nickname);
    void openChatOptions();
    void refreshServerAddress();
    void applyBackground(ChatColor color);
    void applyTypingColor(ChatColor color);
    void limitMessageLength();

    ChatWindowServices m_services;
    ChatColors m_colors;
    ChatClient m_client;
    ServerAddressRefresh m_addressRefresh;
    ConversationLog m_log;
    ConversationRecord m_record; // the whole conversation, for the log
    QTimer *m_clockTimer = nullptr;
    bool m_serverAddressLoaded = false;
    bool m_unloaded = false;
    bool m_placed = false;

    QGroupBox *m_liveHelpFrame = nullptr;       // LiveHelpFrame
    QLineEdit *m_server = nullptr;              // txtServer
    QLineEdit *m_port = nullptr;                // txtPort
    QLineEdit *m_nickname = nullptr;            // txtNickname
    QLabel *m_status = nullptr;                 // lblStatus
    QPushButton *m_connect = nullptr;           // cmdConnect
    QPushButton *m_disconnect = nullptr;        // Command12
    QPushButton *m_terms = nullptr;             // Command3
    QPushButton *m_checkAddress = nullptr;      // Command11
    QPushButton *m_changeNickname = nullptr;    // Command9
    QPushButton *m_saveLog = nullptr;           // Command10
    QWidget *m_playerArea = nullptr;            // where the MP3 player's frame goes
    ConversationView *m_conversation = nullptr; // rtbChat
    QLabel *m_clock = nullptr;                  // txtClock
    QListWidget *m_users = nullptr;             // lstUsers
    QPlainTextEdit *m_message = nullptr;        // txtMsg
    QPushButton *m_send = nullptr;              // cmdSend
    QPushButton *m_optionsLink = nullptr;       // Label4
    ColorSwatch *m_typingSwatch = nullptr;      // Label7
    ColorSwatch *m_backgroundSwatch = nullptr;  // Label8
    ColorSwatch *m_serverSwatch = nullptr;      // Label9
    QLineEdit *m_liveHelpStatus = nullptr;      // Text1 (hidden)
    QLineEdit *m_logFolder = nullptr;           // loglocationtxt (hidden)
    QAction *m_forumsItem = nullptr;            // mnuForums
    QAction *m_checkItem = nullptr;             // mnuCheck
    QPointer<NicknameWindow> m_nicknameWindow;
    QPointer<ChatOptionsWindow> m_optionsWindow;
};

} // namespace brindle
