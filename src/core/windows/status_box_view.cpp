#include "core/windows/status_box_view.h"

#include "core/status_box.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace brindle {

StatusBoxView::StatusBoxView(const QString &objectName, const StatusBox &box,
                             Qt::Alignment alignment, QWidget *parent)
    : QTextEdit(parent), m_box(box), m_alignment(alignment)
{
    setObjectName(objectName);
    setReadOnly(true);
    // Nobody edits the box: an undo history would keep every line ever shown.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    showWholeText(box.text());

    connect(&box, &StatusBox::textReset, this, &StatusBoxView::showWholeText);
    connect(&box, &StatusBox::lineAppended, this, &StatusBoxView::appendLine);
    connect(&box, &StatusBox::textAppended, this, &StatusBoxView::continueLastLine);
    connect(&box, &StatusBox::linesTrimmed, this, &StatusBoxView::trimLines);
}

QTextBlockFormat StatusBoxView::lineFormat() const
{
    QTextBlockFormat format;
    format.setAlignment(m_alignment);
    return format;
}

void StatusBoxView::showWholeText(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(lines);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineFormat());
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
    end.insertBlock(lineFormat());
    end.insertText(line);

    if (scrollToEnd) {
        moveCursor(QTextCursor::End);
        ensureCursorVisible();
    } else {
        setTextCursor(keptCursor);
        bar->setValue(followingTheEnd ? bar->maximum() : keptPosition);
    }
}

// Text that goes on from the last character; each CR LF in it starts a line.
void StatusBoxView::continueLastLine(const QString &text)
{
    QScrollBar *bar = verticalScrollBar();
    const int keptPosition = bar->value();
    const QTextCursor keptCursor = textCursor();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            end.insertBlock(lineFormat());
        end.insertText(lines.at(i));
    }
    setTextCursor(keptCursor);
    bar->setValue(keptPosition);
}

// The oldest lines below the header went: their blocks go, and the note that
// stands for them takes their place. A reader scrolled back keeps the lines
// he was reading in view.
void StatusBoxView::trimLines(int count, const QString &note, bool hadNote)
{
    QTextDocument *text = document();
    const int noteNumber = int(m_box.headerLineCount());
    const QTextBlock first = text->findBlockByNumber(noteNumber + (hadNote ? 1 : 0));
    const QTextBlock kept = text->findBlockByNumber(first.blockNumber() + count);
    if (!first.isValid() || !kept.isValid())
        return showWholeText(m_box.text());
    const int keptNumber = kept.blockNumber();

    // The line at the top of the view, and how far it stands above it, to put
    // it there again once the lines above it went.
    QScrollBar *bar = verticalScrollBar();
    const bool followsTheEnd = bar->value() == bar->maximum();
    QAbstractTextDocumentLayout *layout = text->documentLayout();
    const QTextBlock topLine = cursorForPosition(QPoint(0, 0)).block();
    const int topNumber = topLine.blockNumber();
    const qreal topOffset = bar->value() - layout->blockBoundingRect(topLine).top();

    QTextCursor lines(text);
    lines.setPosition(first.position());
    lines.setPosition(kept.position(), QTextCursor::KeepAnchor);
    lines.removeSelectedText();
    QTextCursor noteLine(text->findBlockByNumber(noteNumber));
    if (hadNote) {
        noteLine.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        noteLine.insertText(note);
    } else {
        noteLine.insertText(note);
        noteLine.insertBlock(lineFormat());
    }

    if (!followsTheEnd && topNumber >= keptNumber) {
        const int shift = count + (hadNote ? 0 : -1);
        const QTextBlock sameLine = text->findBlockByNumber(topNumber - shift);
        bar->setValue(qRound(layout->blockBoundingRect(sameLine).top() + topOffset));
    }
}

} // namespace brindle
