#include "core/windows/status_box_view.h"

#include "core/status_box.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace brindle {

StatusBoxView::StatusBoxView(const QString &objectName, StatusBox &box, Qt::Alignment alignment,
                             QWidget *parent)
    : QTextEdit(parent), m_alignment(alignment)
{
    setObjectName(objectName);
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    showWholeText(box.text());

    connect(&box, &StatusBox::textReset, this, &StatusBoxView::showWholeText);
    connect(&box, &StatusBox::lineAppended, this, &StatusBoxView::appendLine);
}

void StatusBoxView::showWholeText(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(lines);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(m_alignment);
    all.mergeBlockFormat(format);
}

void StatusBoxView::appendLine(const QString &line, bool scrollToEnd)
{
    // Append keeps the caret where the user left it, and the view too, unless
    // the view showed the end: then it follows the end, as a log does, so
    // that each scan's lines come into view. appendAndScroll also brings the
    // caret to the end.
    QScrollBar *bar = verticalScrollBar();
    const int keptPosition = bar->value();
    const bool followingTheEnd = keptPosition >= bar->maximum();
    const QTextCursor keptCursor = textCursor();

    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextBlockFormat format;
    format.setAlignment(m_alignment);
    end.insertBlock(format);
    end.insertText(line);

    if (scrollToEnd) {
        moveCursor(QTextCursor::End);
        ensureCursorVisible();
    } else {
        setTextCursor(keptCursor);
        bar->setValue(followingTheEnd ? bar->maximum() : keptPosition);
    }
}

} // namespace brindle
