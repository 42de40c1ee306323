#include "livehelp/windows/conversation_view.h"

#include "livehelp/chat_lines.h"
#include "livehelp/windows/chat_color_resolver.h"

#include <QScrollBar>
#include <QTextCursor>

namespace brindle {

ConversationView::ConversationView(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("rtbChat"));
    setAccessibleName(QStringLiteral("Conversation"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setMaximumBlockCount(kMaxLines);
    document()->setDocumentMargin(4);
    QFont face(chat_lines::kLineFont);
    face.setPointSize(chat_lines::kLinePointSize);
    document()->setDefaultFont(face);
}

void ConversationView::appendLine(const ChatLine &line)
{
    // A cursor of our own: where the user put the caret does not matter.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    for (const ChatRun &run : line.runs) {
        QTextCharFormat format;
        format.setFontFamilies({chat_lines::kLineFont});
        format.setFontPointSize(chat_lines::kLinePointSize);
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(false);
        format.setFontUnderline(false);
        format.setForeground(resolveChatColor(run.color, palette()));
        end.insertText(run.text, format);
    }
    end.insertBlock();
    setTextCursor(end);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ConversationView::setBackground(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, color);
    setPalette(colors);
}

} // namespace brindle
