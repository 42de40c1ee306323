#pragma once

#include <QString>

namespace brindle {

class AttentionSink;
class Clock;
class Prompts;

// "Save Conversation Log": writes the conversation's plain text to a dated
// file in a folder the user picks, and remembers the folder for the next save.
class ConversationLog {
public:
    ConversationLog(Prompts &prompts, const Clock &clock, AttentionSink &attention);

    // Asks for a folder and writes "<folder>/yyyy-mm-ddlog.txt" holding the
    // conversation (lines ended by CR LF) and one more CR LF, replacing the day's
    // file. Returns the path written; empty when cancelled or the write failed.
    QString save(const QString &conversation);

    // The folder last chosen; empty at first and after a cancelled chooser.
    const QString &logFolder() const { return m_logFolder; }

    static QString dialogTitle();

private:
    Prompts &m_prompts;
    const Clock &m_clock;
    AttentionSink &m_attention;
    QString m_logFolder;
};

} // namespace brindle
