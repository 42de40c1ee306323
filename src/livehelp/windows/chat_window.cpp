#include "livehelp/windows/chat_window.h"

#include "core/settings_store.h"
#include "core/windows/window_manager.h"
#include "livehelp/chat_lines.h"
#include "livehelp/chat_links.h"
#include "livehelp/chat_time_text.h"
#include "livehelp/windows/chat_color_resolver.h"
#include "livehelp/windows/chat_options_window.h"
#include "livehelp/windows/color_swatch.h"
#include "livehelp/windows/conversation_view.h"
#include "livehelp/windows/nickname_window.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "update/update_server.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace brindle {

namespace {

constexpr int kMaxMessageLength = 1024;

} // namespace

ChatWindow::ChatWindow(const ChatWindowServices &services, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_services(services), m_client(services.prompts, services.sounds, services.clock, m_colors),
      m_addressRefresh(services.network, services.prompts),
      m_log(services.prompts, services.clock, services.attention)
{
    setObjectName(QStringLiteral("chatclient"));
    setWindowTitle(ChatClient::title());
    setAccessibleName(ChatClient::title());
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    buildLayout();
    m_clockTimer = new QTimer(this);
    m_clockTimer->setSingleShot(true);
    connectControls();
    m_typingSwatch->setColor(m_colors.typingColor());
    m_backgroundSwatch->setColor(m_colors.backgroundColor());
    m_serverSwatch->setColor(m_colors.serverMessageColor());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ChatWindow::~ChatWindow() = default;

void ChatWindow::connectControls()
{
    connect(m_connect, &QPushButton::clicked, this, &ChatWindow::connectToServer);
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        m_client.disconnectFromServer();
        m_liveHelpStatus->setText(m_client.liveHelpStatus());
    });
    connect(m_send, &QPushButton::clicked, this, &ChatWindow::sendMessage);
    connect(m_terms, &QPushButton::clicked, this, &ChatWindow::termsOfServiceRequested);
    connect(m_checkAddress, &QPushButton::clicked, this, &ChatWindow::refreshServerAddress);
    connect(m_checkItem, &QAction::triggered, this, &ChatWindow::refreshServerAddress);
    connect(m_forumsItem, &QAction::triggered, this,
            [this] { m_services.shell.open(ChatLinks::supportForumUrl()); });
    connect(m_changeNickname, &QPushButton::clicked, this, &ChatWindow::changeNickname);
    connect(m_saveLog, &QPushButton::clicked, this, &ChatWindow::saveConversationLog);
    connect(m_optionsLink, &QPushButton::clicked, this, &ChatWindow::openChatOptions);
    connect(m_message, &QPlainTextEdit::textChanged, this, &ChatWindow::limitMessageLength);
    connect(m_clockTimer, &QTimer::timeout, this, &ChatWindow::tickClock);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &ChatWindow::reconnectAfterLoss);

    connect(&m_client, &ChatClient::lineAppended, m_conversation, &ConversationView::appendLine);
    connect(&m_client, &ChatClient::conversationCleared, m_conversation, &QTextEdit::clear);
    // The box keeps its last lines only; the log is written from the record.
    connect(&m_client, &ChatClient::lineAppended, this,
            [this](const ChatLine &line) { m_record.append(line); });
    connect(&m_client, &ChatClient::conversationCleared, this, [this] { m_record.clear(); });
    connect(&m_client, &ChatClient::usersChanged, this, &ChatWindow::showUsers);
    connect(&m_client, &ChatClient::statusTextChanged, m_status, &QLabel::setText);
    connect(&m_client, &ChatClient::messageColorReset, this, [this](ChatColor color) {
        QPalette colors = m_message->palette();
        colors.setColor(QPalette::Text, resolveChatColor(color, palette()));
        m_message->setPalette(colors);
    });
    connect(&m_client, &ChatClient::liveHelpSwitchedOff, this, &ChatWindow::liveHelpSwitchedOff);
    connect(&m_addressRefresh, &ServerAddressRefresh::addressReceived, m_server,
            &QLineEdit::setText);

    connect(&m_colors, &ChatColors::backgroundColorChanged, this, &ChatWindow::applyBackground);
    connect(&m_colors, &ChatColors::typingColorChanged, this, &ChatWindow::applyTypingColor);
    connect(&m_colors, &ChatColors::serverMessageColorChanged, m_serverSwatch,
            &ColorSwatch::setColor);
}

bool ChatWindow::load()
{
    refreshServerAddress();
    tickClock();
    Q_EMIT playerStopRequested();
    m_liveHelpFrame->show();
    if (!m_services.instance.claim()) {
        m_services.prompts.inform(ChatClient::title(),
                                  QStringLiteral("This program is already running"),
                                  Prompts::Icon::None);
        close();
        return false;
    }
    QString server = m_server->text();
    m_services.settings.readValueInto(ServerAddressFile::fileName(), server);
    m_server->setText(server);
    m_serverAddressLoaded = true;
    return true;
}

bool ChatWindow::open()
{
    if (!load())
        return false;
    show();
    return true;
}

void ChatWindow::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        WindowManager::centreOver(this, nullptr);
    }
    QWidget::showEvent(event);
}

void ChatWindow::setPlayerFrame(QWidget *frame)
{
    frame->setParent(m_playerArea);
    m_playerArea->layout()->addWidget(frame);
}

void ChatWindow::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        m_clockTimer->stop();
        m_client.closeSocket();
        // When the load stopped early the stored address was never read; the
        // empty field must not replace it.
        if (m_serverAddressLoaded)
            m_services.settings.writeValue(ServerAddressFile::fileName(), m_server->text());
        Q_EMIT playerStopRequested();
        Q_EMIT closing();
    }
    event->accept();
}

bool ChatWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_message && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        sendMessage();
        return true; // no line break enters the box
    }
    if (watched == m_port) {
        // Typed characters other than digits never reach the port field.
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isDigit())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

ChatLoginFields ChatWindow::loginFields() const
{
    return ChatLoginFields{m_server->text(), m_port->text(), m_nickname->text()};
}

void ChatWindow::showLoginFields(const ChatLoginFields &fields)
{
    m_server->setText(fields.server);
    m_port->setText(fields.port);
    m_nickname->setText(fields.nickname);
}

void ChatWindow::connectToServer()
{
    ChatLoginFields fields = loginFields();
    m_client.connectToServer(fields);
    showLoginFields(fields);
    m_liveHelpStatus->setText(m_client.liveHelpStatus());
}

void ChatWindow::reconnectAfterLoss()
{
    if (!m_client.connectionLost())
        return;
    connectToServer();
}

void ChatWindow::sendMessage()
{
    if (m_client.send(m_message->toPlainText()))
        m_message->clear();
}

void ChatWindow::showUsers()
{
    m_users->clear();
    m_users->addItems(m_client.users().entries());
}

void ChatWindow::tickClock()
{
    // The text changes once a second, so the clock wakes just after each second.
    const QDateTime now = m_services.clock.now();
    m_clock->setText(ChatTimeText::clock(now));
    m_clockTimer->start(ChatTimeText::msecsToNextSecond(now.time()));
}

void ChatWindow::saveConversationLog()
{
    m_log.save(m_record.logText());
    m_logFolder->setText(m_log.logFolder());
}

void ChatWindow::changeNickname()
{
    if (m_client.liveHelpStatus() != u"On") {
        m_services.prompts.inform(
            ChatClient::title(),
            QStringLiteral(
                "You must first connect to Live Help before  you can change your nickname."),
            Prompts::Icon::None);
        return;
    }
    if (!m_nicknameWindow) {
        m_nicknameWindow = new NicknameWindow(this);
        connect(m_nicknameWindow, &NicknameWindow::accepted, this, &ChatWindow::acceptNickname);
    }
    m_nickname->setText(m_client.currentNickname());
    m_nicknameWindow->show();
    m_nicknameWindow->raise();
    m_nicknameWindow->activateWindow();
}

void ChatWindow::acceptNickname(const QString &nickname)
{
    ChatLoginFields fields = loginFields();
    QString newNickname = nickname;
    const bool reconnected = m_client.changeNickname(fields, newNickname);
    m_server->setText(fields.server);
    m_port->setText(fields.port);
    if (!m_nicknameWindow)
        return;
    m_nicknameWindow->setNickname(newNickname);
    if (reconnected)
        m_nicknameWindow->close();
}

void ChatWindow::openChatOptions()
{
    if (!m_optionsWindow)
        m_optionsWindow = new ChatOptionsWindow(m_colors, this);
    m_optionsWindow->show();
    m_optionsWindow->raise();
    m_optionsWindow->activateWindow();
}

void ChatWindow::refreshServerAddress()
{
    m_addressRefresh.refresh(m_services.settings);
}

void ChatWindow::applyBackground(ChatColor color)
{
    const QColor drawn = resolveChatColor(color, palette());
    m_conversation->setBackground(drawn);
    QPalette colors = m_message->palette();
    colors.setColor(QPalette::Base, drawn);
    m_message->setPalette(colors);
    m_backgroundSwatch->setColor(color);
}

void ChatWindow::applyTypingColor(ChatColor color)
{
    const QColor drawn = resolveChatColor(color, palette());
    m_conversation->setTextColor(drawn);
    QPalette colors = m_message->palette();
    colors.setColor(QPalette::Text, drawn);
    m_message->setPalette(colors);
    m_typingSwatch->setColor(color);
}

void ChatWindow::limitMessageLength()
{
    const QString text = m_message->toPlainText();
    if (text.size() <= kMaxMessageLength)
        return;
    m_message->setPlainText(text.left(kMaxMessageLength));
    m_message->moveCursor(QTextCursor::End);
}

} // namespace brindle
