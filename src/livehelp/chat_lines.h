#pragma once

#include "livehelp/chat_color.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// One stretch of a conversation line in one font and colour.
struct ChatRun {
    QString text;
    bool bold = false;
    ChatColor color;

    friend bool operator==(const ChatRun &, const ChatRun &) = default;
};

// One line of the conversation, without its line end. Every line is set in
// the same face and size; runs differ in weight and colour only.
struct ChatLine {
    QList<ChatRun> runs;

    QString plainText() const;
    friend bool operator==(const ChatLine &, const ChatLine &) = default;
};

// How the chat's lines look: the decisions of the line routines, which the
// conversation box then draws.
namespace chat_lines {

inline const QString kLineFont = QStringLiteral("Tahoma");
inline constexpr int kLinePointSize = 9;
// The sound played after every appended line, whatever the sound mode.
inline const QString kLineSound = QStringLiteral("sysmessage.WAV");

ChatLine systemLine(const QString &text, ChatColor color);
ChatLine chatMessageLine(const QString &nickname, const QString &text,
                         const QString &currentNickname);
ChatLine presenceLine(const QString &nickname, bool joined, const QString &currentNickname);

// Dark blue for the user's own name (compared without regard to case), dark red otherwise.
ChatColor nameColor(const QString &nickname, const QString &currentNickname);

// Removes the first entry equal to name, ignoring case; false when none is.
bool removeListEntry(QStringList &list, const QString &name);

} // namespace chat_lines

} // namespace brindle
