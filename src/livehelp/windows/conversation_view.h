#pragma once

#include "livehelp/chat_color.h"

#include <QTextEdit>

namespace brindle {

struct ChatLine;

// The conversation box rtbChat: coloured lines in one face, always added at
// the end, and the end kept in view. The user reads and selects; typing goes
// to the message box. The box keeps the last kMaxLines lines.
class ConversationView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 5000;

    explicit ConversationView(QWidget *parent = nullptr);

    void appendLine(const ChatLine &line);
    // The conversation's text, one line per line, each ended by a line feed.
    QString conversationText() const;
    void setBackground(const QColor &color);
};

} // namespace brindle
