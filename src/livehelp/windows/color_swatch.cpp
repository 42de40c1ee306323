#include "livehelp/windows/color_swatch.h"

#include "livehelp/windows/chat_color_resolver.h"

#include <QPainter>

namespace brindle {

ColorSwatch::ColorSwatch(const QString &objectName, const QString &caption, bool clickable,
                         QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(objectName);
    setText(caption);
    setAccessibleName(caption);
    setToolTip(caption);
    if (clickable)
        setCursor(Qt::PointingHandCursor);
    else
        setFocusPolicy(Qt::NoFocus);
    setEnabled(clickable);
}

void ColorSwatch::setColor(ChatColor color)
{
    m_color = color;
    update();
}

QColor ColorSwatch::drawnColor() const
{
    return resolveChatColor(m_color, palette());
}

QSize ColorSwatch::sizeHint() const
{
    return {22, 18};
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fill = drawnColor();
    painter.fillRect(rect(), fill);
    painter.setPen(fill);
    painter.drawText(rect(), Qt::AlignCenter, text());
    const bool marked = isDown() || hasFocus();
    painter.setPen(QPen(marked ? palette().color(QPalette::Highlight) : QColor(0x80, 0x80, 0x80),
                        marked ? 2 : 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace brindle
