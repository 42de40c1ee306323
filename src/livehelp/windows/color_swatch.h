#pragma once

#include "livehelp/chat_color.h"

#include <QAbstractButton>

namespace brindle {

// A small box filled with one colour. Its caption (the colour's name) is drawn
// in the same colour, so only the colour shows, while screen readers and
// tests read the name. Display swatches are not clickable.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const QString &objectName, const QString &caption, bool clickable,
                QWidget *parent = nullptr);

    void setColor(ChatColor color);
    ChatColor color() const { return m_color; }
    // The colour as drawn (system colours resolved).
    QColor drawnColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatColor m_color;
};

} // namespace brindle
