/*
 * Saves a conversation in steps that each depend on the one before: choose the folder, derive the
 * dated path, normalise the line ends, replace the file. The outcome of a write, good or bad, is
 * reported through the attention sink, while a cancelled chooser returns silently.
 */
#include "livehelp/conversation_log.h"

#include "core/attention_sink.h"
#include "core/folder_chooser.h"
#include "core/status_log.h"
#include "platform/clock.h"
#include "platform/safe_file_writer.h"

namespace brindle {

ConversationLog::ConversationLog(Prompts &prompts, const Clock &clock, AttentionSink &attention)
    : m_prompts(prompts), m_clock(clock), m_attention(attention)
{
}

QString ConversationLog::dialogTitle()
{
    return QStringLiteral("&Select a folder location for the Live Help Conversation Log.");
}

QString ConversationLog::save(const QString &conversation)
{
    m_logFolder = chooseFolder(m_prompts, m_logFolder, dialogTitle());
    if (m_logFolder.isEmpty())
        return {};
    // The status log and the conversation log are named alike.
    const QString path = StatusLog::filePathFor(m_logFolder, m_clock.now().date());
    QString text = conversation;
    // Reducing CR LF to LF first keeps the next step from turning an existing CR LF into CR CR LF.
    // Mixed input such as "a\r\nb\nc" ends up with CR LF throughout.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    QString error;
    if (!SafeFileWriter::replace(path, text.toUtf8(), &error)) {
        m_attention.showAttention(
            QStringLiteral("Live Help Conversation Log could not be saved to ") + path +
            QStringLiteral(": ") + error);
        // The chosen folder stays remembered after a failed write.
        return {};
    }
    m_attention.showAttention(QStringLiteral("Live Help Conversation Log Saved To ") + m_logFolder);
    return path;
}

} // namespace brindle
