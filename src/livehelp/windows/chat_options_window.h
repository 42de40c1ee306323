#pragma once

#include "livehelp/chat_palettes.h"

#include <QWidget>

class QVBoxLayout;

namespace brindle {

class ChatColors;
class ColorSwatch;

// "Brindle Live Help- Chat Options", colorfont: three palettes whose swatches
// set the chat window's colours at once. It keeps nothing of its own; its
// "current colour" displays are filled from the chat window's holders.
class ChatOptionsWindow : public QWidget {
    Q_OBJECT
public:
    ChatOptionsWindow(ChatColors &colors, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct PaletteTexts {
        QString objectName;
        QString introduction;
        QString currentCaption;
        QString pickCaption;
        QString displayName;
    };
    void addPalette(QVBoxLayout *column, ChatPalettes::Palette palette, const PaletteTexts &texts);
    void showCurrentColors();

    ChatColors &m_colors;
    ColorSwatch *m_backgroundDisplay = nullptr; // Label24
    ColorSwatch *m_serverDisplay = nullptr;     // Label51
    ColorSwatch *m_typingDisplay = nullptr;     // Label12
    bool m_placed = false;
};

} // namespace brindle
