/*
 * Keeps the text of conversation lines within a byte bound. append adds the new line and then
 * drops from the front, with m_heldBytes and m_dropped updated alongside m_lines; logText relies
 * on both counts, so they must change together with the list.
 */
#include "livehelp/conversation_record.h"

#include "livehelp/chat_lines.h"

#include <QLocale>

namespace brindle {

ConversationRecord::ConversationRecord(qsizetype maxBytes) : m_maxBytes(maxBytes)
{
}

qsizetype ConversationRecord::bytesOf(const QString &line)
{
    // A line "abc" counts as (3 + 1) * 2 = 8 bytes.
    return (line.size() + 1) * qsizetype(sizeof(QChar)); // with its line end
}

void ConversationRecord::append(const ChatLine &line)
{
    QString text = line.plainText();
    // Counted before the move below, which may leave text empty.
    m_heldBytes += bytesOf(text);
    m_lines.append(std::move(text));
    // The newest line always stays, however long.
    while (m_heldBytes > m_maxBytes && m_lines.size() > 1) {
        // The size must be taken off while the line is still in the list.
        m_heldBytes -= bytesOf(m_lines.constFirst());
        m_lines.removeFirst();
        ++m_dropped;
    }
}

void ConversationRecord::clear()
{
    m_lines.clear();
    m_heldBytes = 0;
    m_dropped = 0;
}

QString ConversationRecord::logText() const
{
    QString text;
    if (m_dropped > 0)
        text = QStringLiteral("(The first %1 lines of this conversation are not in this log: "
                              "it keeps the last %2 of a conversation.)\n")
                   .arg(m_dropped)
                   .arg(QLocale::c().formattedDataSize(m_maxBytes, 0,
                                                       QLocale::DataSizeTraditionalFormat));
    // The held bytes divided by the size of a QChar are exactly the characters the loop appends,
    // line feeds included, so the text need not grow again.
    text.reserve(text.size() + m_heldBytes / qsizetype(sizeof(QChar)));
    for (const QString &line : m_lines)
        text += line + u'\n';
    return text;
}

} // namespace brindle
