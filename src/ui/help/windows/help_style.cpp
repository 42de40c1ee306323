#include "ui/help/windows/help_style.h"

#include "core/windows/link_button.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QWidget>

namespace brindle::helpstyle {

Qt::WindowFlags windowFlags(Border border)
{
    const Qt::WindowFlags frame =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    switch (border) {
    case Border::FixedSingle:
        return Qt::Window | frame | Qt::MSWindowsFixedSizeDialogHint;
    case Border::FixedTool:
        return Qt::Tool | frame | Qt::MSWindowsFixedSizeDialogHint;
    case Border::SizableTool:
        return Qt::Tool | frame;
    }
    return Qt::Window | frame;
}

void fixSize(QWidget &window)
{
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QFont arial(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

LinkButton *oneLineLink(const QString &objectName, const QString &caption, const QFont &font,
                        QWidget *parent)
{
    auto *link = new LinkButton(objectName, caption, parent);
    link->setFont(font);
    // The link's height follows its width; a new widget is too narrow for most captions.
    link->resize(link->fontMetrics().horizontalAdvance(caption) + 8, link->height());
    link->setMinimumWidth(link->width());
    return link;
}

QPlainTextEdit *readOnlyTextBox(const QString &objectName, const QString &text, const QFont &font,
                                QWidget *parent)
{
    auto *box = new QPlainTextEdit(text, parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setFont(font);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return box;
}

} // namespace brindle::helpstyle
