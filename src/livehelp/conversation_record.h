#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

struct ChatLine;

// The conversation as "Save Conversation Log" writes it: every line shown
// since the conversation was last emptied, kept apart from the conversation
// box, which holds only its last lines. It is bounded all the same: past the
// bound the oldest lines go, and the saved log then says so in its first line.
class ConversationRecord {
public:
    // 64 MiB of text: hours of a busy chat room.
    static constexpr qsizetype kDefaultMaxBytes = qsizetype(64) << 20;

    explicit ConversationRecord(qsizetype maxBytes = kDefaultMaxBytes);

    void append(const ChatLine &line);
    void clear();

    // The text for the log: each line ended by a line feed; when lines were
    // dropped, a first line that says how many.
    QString logText() const;

    qsizetype lineCount() const { return m_lines.size(); }
    qsizetype droppedLines() const { return m_dropped; }
    // The text held, counted as the program holds it (two bytes a character).
    qsizetype heldBytes() const { return m_heldBytes; }

private:
    static qsizetype bytesOf(const QString &line);

    qsizetype m_maxBytes;
    QStringList m_lines;
    qsizetype m_heldBytes = 0;
    qsizetype m_dropped = 0;
};

} // namespace brindle
