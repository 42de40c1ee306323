#pragma once

#include "livehelp/chat_color.h"

#include <QTextEdit>

namespace brindle {

struct ChatLine;

// The conversation box rtbChat: coloured lines in one face, always added at
// the end, and the end kept in view. The user reads and selects; typing goes
// to the message box. The box keeps the last kMaxLines lines; the saved log
// is written from the chat window's ConversationRecord, which keeps them all.
class ConversationView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 5000;

    explicit ConversationView(QWidget *parent = nullptr);

    void appendLine(const ChatLine &line);
    void setBackground(const QColor &color);
};

} // namespace brindle
