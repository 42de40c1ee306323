#include "core/windows/picture_button.h"

#include "core/windows/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace brindle {

PictureButton::PictureButton(const QString &objectName, const QString &caption, Style style,
                             QWidget *parent)
    : QPushButton(caption, parent), m_style(style)
{
    setObjectName(objectName);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFlat(true);
}

QSize PictureButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 14};
}

void PictureButton::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

namespace {

struct Colours {
    QColor top, bottom, text, border;
};

Colours coloursFor(PictureButton::Style style, bool current, bool hovered, bool pressed)
{
    Colours c;
    switch (style) {
    case PictureButton::Style::Tab:
        c = current ? Colours{theme::accentLight, theme::accent, Qt::white, theme::accentDark}
                    : Colours{QColor(0xf4, 0xf6, 0xf9), QColor(0xd9, 0xe0, 0xea), theme::ink,
                              QColor(0xa9, 0xb6, 0xc8)};
        break;
    case PictureButton::Style::Menu:
        c = Colours{QColor(0x2d, 0x3e, 0x57), QColor(0x1f, 0x2c, 0x40), Qt::white,
                    QColor(0x14, 0x1d, 0x2b)};
        break;
    case PictureButton::Style::Bar:
        c = Colours{QColor(0xfd, 0xfd, 0xfd), QColor(0xe3, 0xe8, 0xef), theme::ink,
                    QColor(0x9a, 0xa8, 0xbb)};
        break;
    case PictureButton::Style::Section:
        c = Colours{theme::accent, theme::accentDark, Qt::white, theme::accentDark};
        break;
    case PictureButton::Style::Danger:
        c = Colours{QColor(0xe5, 0x4b, 0x4b), QColor(0xb0, 0x1e, 0x1e), Qt::white,
                    QColor(0x80, 0x10, 0x10)};
        break;
    case PictureButton::Style::Action:
        c = Colours{theme::accentLight, theme::accent, Qt::white, theme::accentDark};
        break;
    }
    if (hovered) {
        c.top = c.top.lighter(108);
        c.bottom = c.bottom.lighter(112);
    }
    if (pressed)
        std::swap(c.top, c.bottom);
    return c;
}

} // namespace

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours colours = coloursFor(m_style, m_current, underMouse(), isDown());
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_style == Style::Section ? 3.0 : 5.0;

    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, colours.top);
    fill.setColorAt(1, colours.bottom);
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(colours.border, 1));
    painter.drawPath(shape);

    if (hasFocus()) {
        painter.setPen(QPen(colours.text, 1, Qt::DotLine));
        painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), radius - 1, radius - 1);
    }

    QFont captionFont = font();
    captionFont.setBold(m_style != Style::Bar && m_style != Style::Action);
    painter.setFont(captionFont);
    painter.setPen(colours.text);
    // Tabs and section bars keep their caption on one line; the taller
    // buttons may wrap theirs.
    int alignment =
        m_style == Style::Section ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    if (m_style != Style::Tab && m_style != Style::Section)
        alignment |= Qt::TextWordWrap;
    painter.drawText(rect().adjusted(6, 0, -6, 0), alignment, text());
}

} // namespace brindle
