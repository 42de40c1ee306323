// How the chat window is laid out; what its controls do is in chat_window.cpp.
#include "core/windows/link_button.h"
#include "core/windows/theme.h"
#include "livehelp/windows/chat_window.h"
#include "livehelp/windows/color_swatch.h"
#include "livehelp/windows/conversation_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

// The MP3 player's frame is this size; the login frame keeps room for it.
constexpr QSize kPlayerFrameSize(330, 170);

QPushButton *commandButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *field(const QString &objectName, const QString &text, const QString &accessible,
                 QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessible);
    return edit;
}

} // namespace

void ChatWindow::buildLayout()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    buildMenus(column);

    m_liveHelpFrame = new QGroupBox(QStringLiteral("Live Help and Support"), this);
    m_liveHelpFrame->setObjectName(QStringLiteral("LiveHelpFrame"));
    m_liveHelpFrame->setStyleSheet(
        QStringLiteral("QGroupBox#LiveHelpFrame::title { color: #0000ff; }"));
    auto *frameRow = new QHBoxLayout(m_liveHelpFrame);
    frameRow->addWidget(buildLoginFrame());
    frameRow->addWidget(buildSessionFrame(), 1);
    column->addWidget(m_liveHelpFrame);
    m_liveHelpFrame->hide(); // shown once the window has loaded

    // Hidden holders, kept in step for anyone reading the window by its names.
    m_liveHelpStatus = field(QStringLiteral("Text1"), {}, QStringLiteral("Live Help status"), this);
    m_logFolder = field(QStringLiteral("loglocationtxt"), {}, QStringLiteral("Log folder"), this);
    m_liveHelpStatus->hide();
    m_logFolder->hide();
}

void ChatWindow::buildMenus(QVBoxLayout *column)
{
    auto *bar = new QMenuBar(this);
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    m_forumsItem = help->addAction(QStringLiteral("Support Forums"));
    m_forumsItem->setObjectName(QStringLiteral("mnuForums"));
    QMenu *settings = bar->addMenu(QStringLiteral("Live Help Settings"));
    m_checkItem = settings->addAction(QStringLiteral("Check for an Updated Server IP  Address"));
    m_checkItem->setObjectName(QStringLiteral("mnuCheck"));
    column->setMenuBar(bar);
}

QGroupBox *ChatWindow::buildLoginFrame()
{
    auto *frame = new QGroupBox(QStringLiteral("Login to Chat Session:"), this);
    auto *column = new QVBoxLayout(frame);

    auto *grid = new QGridLayout;
    m_server = field(QStringLiteral("txtServer"), {}, QStringLiteral("Server:"), frame);
    m_port =
        field(QStringLiteral("txtPort"), QStringLiteral("1234"), QStringLiteral("Port:"), frame);
    m_port->setMaxLength(5);
    m_port->setMaximumWidth(70);
    m_port->installEventFilter(this);
    m_nickname = field(QStringLiteral("txtNickname"), QStringLiteral("Client"),
                       QStringLiteral("Nickname:"), frame);
    grid->addWidget(new QLabel(QStringLiteral("Server:"), frame), 0, 0);
    grid->addWidget(m_server, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), frame), 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nickname:"), frame), 1, 2);
    grid->addWidget(m_nickname, 1, 3);
    column->addLayout(grid);

    m_status = new QLabel(QStringLiteral("Not connected."), frame);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setStyleSheet(QStringLiteral("color: #008000; font-weight: bold;"));
    column->addWidget(m_status);

    auto *connectRow = new QHBoxLayout;
    m_connect = commandButton(QStringLiteral("cmdConnect"), QStringLiteral("&Connect »"), frame);
    m_disconnect = commandButton(QStringLiteral("Command12"), QStringLiteral("&Disconnect"), frame);
    connectRow->addWidget(m_connect);
    connectRow->addWidget(m_disconnect);
    column->addLayout(connectRow);
    m_terms =
        commandButton(QStringLiteral("Command3"), QStringLiteral("Chat Terms of Service"), frame);
    column->addWidget(m_terms);
    m_checkAddress =
        commandButton(QStringLiteral("Command11"),
                      QStringLiteral("Connection Problems? Check for Updated Chat IP HERE"), frame);
    column->addWidget(m_checkAddress);
    auto *nicknameRow = new QHBoxLayout;
    m_changeNickname =
        commandButton(QStringLiteral("Command9"), QStringLiteral("Change your &Nickname"), frame);
    m_saveLog =
        commandButton(QStringLiteral("Command10"), QStringLiteral("Save Conversation Log"), frame);
    nicknameRow->addWidget(m_changeNickname);
    nicknameRow->addWidget(m_saveLog);
    column->addLayout(nicknameRow);

    m_playerArea = new QWidget(frame);
    m_playerArea->setObjectName(QStringLiteral("playerFrameArea"));
    m_playerArea->setFixedSize(kPlayerFrameSize);
    auto *playerLayout = new QVBoxLayout(m_playerArea);
    playerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_playerArea);
    column->addStretch(1);
    return frame;
}

QGroupBox *ChatWindow::buildSessionFrame()
{
    auto *frame = new QGroupBox(QStringLiteral("Chat Session"), this);
    auto *column = new QVBoxLayout(frame);

    auto *top = new QHBoxLayout;
    m_conversation = new ConversationView(frame);
    m_conversation->setMinimumSize(420, 300);
    top->addWidget(m_conversation, 1);

    auto *side = new QVBoxLayout;
    auto *timeFrame = new QGroupBox(QStringLiteral("Time"), frame);
    auto *timeLayout = new QVBoxLayout(timeFrame);
    m_clock = new QLabel(QStringLiteral("MM/DD\r\n00:00:00 XX\r\n"), timeFrame);
    m_clock->setObjectName(QStringLiteral("txtClock"));
    m_clock->setAccessibleName(QStringLiteral("Time"));
    m_clock->setAlignment(Qt::AlignCenter);
    QFont clockFont(QStringLiteral("Arial"), 12, QFont::Bold);
    m_clock->setFont(clockFont);
    // A label: the user reads the clock but cannot type into it.
    m_clock->setFrameShape(QFrame::StyledPanel);
    timeLayout->addWidget(m_clock);
    side->addWidget(timeFrame);
    side->addWidget(new QLabel(QStringLiteral("Users Online:"), frame));
    m_users = new QListWidget(frame);
    m_users->setObjectName(QStringLiteral("lstUsers"));
    m_users->setAccessibleName(QStringLiteral("Users Online:"));
    m_users->setFixedWidth(150);
    side->addWidget(m_users, 1);
    timeFrame->setFixedWidth(150);
    top->addLayout(side);
    column->addLayout(top, 1);

    auto *messageRow = new QHBoxLayout;
    m_message = new QPlainTextEdit(frame);
    m_message->setObjectName(QStringLiteral("txtMsg"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    m_message->setFixedHeight(56);
    m_message->setTabChangesFocus(true);
    m_message->installEventFilter(this);
    m_send = commandButton(QStringLiteral("cmdSend"), QStringLiteral("&Send Message"), frame);
    m_send->setFixedHeight(56);
    messageRow->addWidget(m_message, 1);
    messageRow->addWidget(m_send);
    column->addLayout(messageRow);

    auto *bottom = new QHBoxLayout;
    m_optionsLink = new LinkButton(QStringLiteral("Label4"),
                                   QStringLiteral("Click here for chat options"), frame);
    bottom->addWidget(m_optionsLink);
    m_typingSwatch =
        new ColorSwatch(QStringLiteral("Label7"), QStringLiteral("Typing color"), false, frame);
    m_backgroundSwatch =
        new ColorSwatch(QStringLiteral("Label8"), QStringLiteral("Background color"), false, frame);
    m_serverSwatch = new ColorSwatch(QStringLiteral("Label9"),
                                     QStringLiteral("Server message color"), false, frame);
    for (ColorSwatch *swatch : {m_typingSwatch, m_backgroundSwatch, m_serverSwatch})
        bottom->addWidget(swatch);
    bottom->addStretch(1);
    auto *version = new QLabel(QStringLiteral("Live Help Client Version 1.4"), frame);
    version->setObjectName(QStringLiteral("Label2"));
    version->setStyleSheet(QStringLiteral("color: %1;").arg(theme::ink.name()));
    bottom->addWidget(version);
    column->addLayout(bottom);
    return frame;
}

} // namespace brindle
