#include "livehelp/windows/chat_options_window.h"

#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "core/windows/window_manager.h"
#include "livehelp/chat_colors.h"
#include "livehelp/windows/color_swatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle {

using ChatPalettes::Palette;

ChatOptionsWindow::ChatOptionsWindow(ChatColors &colors, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_colors(colors)
{
    setObjectName(QStringLiteral("colorfont"));
    setWindowTitle(QStringLiteral("Brindle Live Help- Chat Options"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);
    column->setSizeConstraint(QLayout::SetFixedSize);

    addPalette(
        column, Palette::Typing,
        {QStringLiteral("typingPalette"),
         QStringLiteral("To select a color, pick a color to type with from the list below and "
                        "click close color window."),
         QStringLiteral("Current color you are typing with:"),
         QStringLiteral("Pick a new color to type with"), QStringLiteral("Label12")});
    addPalette(column, Palette::ServerMessages,
               {QStringLiteral("serverMessagePalette"),
                QStringLiteral("Below you can change the color of status messages the server "
                               "displays in your conversation window. "),
                QStringLiteral("Current color of the server messages:"),
                QStringLiteral("Pick a new color for server status messages"),
                QStringLiteral("Label51")});
    addPalette(column, Palette::Background,
               {QStringLiteral("backgroundPalette"),
                QStringLiteral("It addition you can change the background color of the coversation "
                               "screens below."),
                QStringLiteral("Current color of your conversation screen:"),
                QStringLiteral("Pick a new color for the background"), QStringLiteral("Label24")});

    auto *close =
        new PictureButton(QStringLiteral("Command1"), QStringLiteral("Close Chat Options"),
                          PictureButton::Style::Action, this);
    close->setMinimumHeight(28);
    column->addSpacing(6);
    column->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    showCurrentColors();
}

void ChatOptionsWindow::addPalette(QVBoxLayout *column, Palette palette, const PaletteTexts &texts)
{
    auto *group = new QWidget(this);
    group->setObjectName(texts.objectName);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *introduction = new QLabel(texts.introduction, group);
    introduction->setWordWrap(true);
    introduction->setFixedWidth(470);
    QFont bold = introduction->font();
    bold.setBold(true);
    introduction->setFont(bold);
    layout->addWidget(introduction);

    auto *currentRow = new QHBoxLayout;
    currentRow->addWidget(new QLabel(texts.currentCaption, group));
    auto *display = new ColorSwatch(texts.displayName, texts.currentCaption, false, group);
    display->setFixedSize(48, 18);
    currentRow->addWidget(display);
    currentRow->addStretch(1);
    layout->addLayout(currentRow);

    layout->addWidget(new QLabel(texts.pickCaption, group));
    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(3);
    for (const ChatPalettes::Swatch &swatch : ChatPalettes::swatches(palette)) {
        auto *button = new ColorSwatch(texts.objectName + u'_' + QString(swatch.name).remove(u' '),
                                       swatch.caption, true, group);
        // Screen readers name every swatch, the one drawn without a caption too.
        button->setAccessibleName(swatch.name);
        button->setColor(swatch.color);
        swatchRow->addWidget(button);
        const ChatColor color = swatch.color;
        connect(button, &QAbstractButton::clicked, this, [this, palette, color] {
            ChatPalettes::apply(palette, color, m_colors);
            showCurrentColors();
        });
    }
    swatchRow->addStretch(1);
    layout->addLayout(swatchRow);
    column->addWidget(group);

    switch (palette) {
    case Palette::Background:
        m_backgroundDisplay = display;
        break;
    case Palette::ServerMessages:
        m_serverDisplay = display;
        break;
    case Palette::Typing:
        m_typingDisplay = display;
        break;
    }
}

void ChatOptionsWindow::showCurrentColors()
{
    m_backgroundDisplay->setColor(ChatPalettes::current(Palette::Background, m_colors));
    m_serverDisplay->setColor(ChatPalettes::current(Palette::ServerMessages, m_colors));
    m_typingDisplay->setColor(ChatPalettes::current(Palette::Typing, m_colors));
}

void ChatOptionsWindow::paintEvent(QPaintEvent *)
{
    // The window's background picture: a soft wash of the product's colours.
    QPainter painter(this);
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0.0, Qt::white);
    wash.setColorAt(1.0, theme::page.darker(106));
    painter.fillRect(rect(), wash);
    painter.fillRect(QRect(0, 0, width(), 4), theme::accent);
}

void ChatOptionsWindow::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        WindowManager::centreOver(this, nullptr);
    }
    QWidget::showEvent(event);
}

} // namespace brindle
