#include "core/windows/twips_layout.h"

#include "core/twips.h"

#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace brindle {

TwipsLayout TwipsLayout::forWidget(const QWidget *widget)
{
    if (const QScreen *screen = widget->screen())
        return TwipsLayout(screen->logicalDotsPerInch());
    return TwipsLayout(96);
}

int TwipsLayout::px(int twips) const
{
    return twipsToPixels(twips, m_dpi);
}

void TwipsLayout::place(QWidget *widget, int left, int top, int width, int height) const
{
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

QLabel *makeLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace brindle
