#include "livehelp/windows/nickname_window.h"

#include "core/windows/window_manager.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle {

NicknameWindow::NicknameWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmNickname"));
    setWindowTitle(QStringLiteral("Change Your Nickname"));
    setAccessibleName(windowTitle());
    // The window exists only while it is open, so its field starts empty each time.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(new QLabel(QStringLiteral("Enter your new nickname:"), this));
    auto *row = new QHBoxLayout;
    m_nickname = new QLineEdit(this);
    m_nickname->setObjectName(QStringLiteral("txtNickname"));
    m_nickname->setAccessibleName(QStringLiteral("Enter your new nickname:"));
    QFont face(QStringLiteral("Arial"));
    face.setPointSizeF(9.75);
    m_nickname->setFont(face);
    m_nickname->setMinimumWidth(200);
    m_nickname->installEventFilter(this);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdConnect"));
    ok->setAutoDefault(false);
    row->addWidget(m_nickname, 1);
    row->addWidget(ok);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT accepted(nickname()); });
}

QString NicknameWindow::nickname() const
{
    return m_nickname->text();
}

void NicknameWindow::setNickname(const QString &nickname)
{
    m_nickname->setText(nickname);
}

bool NicknameWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nickname && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT accepted(nickname());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NicknameWindow::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        WindowManager::centreOver(this, nullptr);
    }
    QWidget::showEvent(event);
}

} // namespace brindle
