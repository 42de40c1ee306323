#include "ui/windows/banner.h"

#include "core/windows/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace brindle {

Banner::Banner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image2"));
    setAccessibleName(QStringLiteral("Brindle Antivirus and Antispyware"));
}

namespace {

void drawShield(QPainter &painter, const QRectF &box)
{
    QPainterPath shield;
    const qreal w = box.width();
    const qreal h = box.height();
    shield.moveTo(box.left() + w / 2, box.top());
    shield.lineTo(box.right(), box.top() + h * 0.18);
    shield.cubicTo(box.right(), box.top() + h * 0.62, box.left() + w * 0.78, box.top() + h * 0.86,
                   box.left() + w / 2, box.bottom());
    shield.cubicTo(box.left() + w * 0.22, box.top() + h * 0.86, box.left(), box.top() + h * 0.62,
                   box.left(), box.top() + h * 0.18);
    shield.closeSubpath();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(1, QColor(0xc9, 0xdc, 0xf0));
    painter.fillPath(shield, fill);
    painter.setPen(QPen(theme::accentDark, 2));
    painter.drawPath(shield);

    // A tick across the shield: the machine is looked after.
    QPainterPath tick;
    tick.moveTo(box.left() + w * 0.28, box.top() + h * 0.50);
    tick.lineTo(box.left() + w * 0.45, box.top() + h * 0.66);
    tick.lineTo(box.left() + w * 0.74, box.top() + h * 0.32);
    painter.setPen(QPen(theme::accent, w * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
}

} // namespace

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(rect().topLeft(), rect().bottomRight());
    sky.setColorAt(0, theme::accentDark);
    sky.setColorAt(0.55, theme::accent);
    sky.setColorAt(1, theme::accentLight);
    painter.fillRect(rect(), sky);

    // Faint arcs on the right, so the banner is not a flat slab of colour.
    painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int ring = 0; ring < 4; ++ring) {
        const int radius = 60 + ring * 34;
        painter.drawEllipse(QPoint(width() - 70, height() / 2), radius, radius);
    }

    const qreal shieldHeight = height() * 0.72;
    drawShield(painter,
               QRectF(18, (height() - shieldHeight) / 2, shieldHeight * 0.82, shieldHeight));

    const int textLeft = int(18 + shieldHeight * 0.82 + 16);
    QFont title = font();
    title.setPixelSize(qMax(14, height() / 3));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(textLeft, 0, width() - textLeft, height() * 58 / 100),
                     Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Brindle Antivirus"));
    QFont subtitle = font();
    subtitle.setPixelSize(qMax(10, height() / 6));
    painter.setFont(subtitle);
    painter.setPen(QColor(0xdc, 0xea, 0xf8));
    painter.drawText(QRect(textLeft, height() * 60 / 100, width() - textLeft, height() * 40 / 100),
                     Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("and Antispyware  \u2022  version 3.3.1"));
}

} // namespace brindle
