#include "livehelp/player/windows/mp3_player_frame.h"

#include "core/windows/elided_label.h"
#include "livehelp/player/mp3_player.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

Mp3PlayerFrame::Mp3PlayerFrame(Mp3Player &player, QWidget *parent)
    : QGroupBox(Mp3Player::title(), parent), m_player(player)
{
    setObjectName(QStringLiteral("mp3PlayerFrame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);

    // The status line sits in a small display at the top; the buttons keep to
    // the bottom however tall the place the frame is given.
    m_status = new ElidedLabel(QStringLiteral("Label2000"), this);
    m_status->setFont(QFont(QStringLiteral("Arial"), 9));
    m_status->setMargin(4);
    m_status->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffff; border: 1px solid #b8c4d2; border-radius: 3px; }"));
    column->addWidget(m_status);
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_open = addButton(QStringLiteral("Command13"), QStringLiteral("&Open"));
    m_pause = addButton(QStringLiteral("Command8"), QStringLiteral("&Pause"));
    m_back = addButton(QStringLiteral("Command6"), QStringLiteral("&Back"));
    m_close = addButton(QStringLiteral("Command7"), QStringLiteral("C&lose"));
    for (QPushButton *button : {m_open, m_pause, m_back, m_close})
        buttons->addWidget(button);
    column->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, &m_player, &Mp3Player::openSong);
    connect(m_pause, &QPushButton::clicked, &m_player, &Mp3Player::togglePause);
    connect(m_back, &QPushButton::clicked, &m_player, &Mp3Player::back);
    connect(m_close, &QPushButton::clicked, &m_player, &Mp3Player::closeSong);
    connect(&m_player, &Mp3Player::viewChanged, this, &Mp3PlayerFrame::showView);
    showView();
}

QPushButton *Mp3PlayerFrame::addButton(const QString &objectName, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    button->setFont(font);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("Pause")) + 24);
    return button;
}

void Mp3PlayerFrame::showView()
{
    const Mp3PlayerView &view = m_player.view();
    m_status->setFullText(view.status);
    m_open->setEnabled(view.openEnabled);
    m_pause->setEnabled(view.pauseEnabled);
    m_pause->setText(view.pauseCaption);
    m_back->setEnabled(view.backAndCloseEnabled);
    m_close->setEnabled(view.backAndCloseEnabled);
}

} // namespace brindle
