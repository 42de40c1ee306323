/*
 * Builds conversation lines as lists of styled runs. Message and presence lines open with a bold
 * name coloured through nameColor, followed by a run in normal weight; system lines are a single
 * run. The separator after a name belongs to the name's run, because plainText joins runs without
 * adding anything.
 */
#include "livehelp/chat_lines.h"

namespace brindle {

QString ChatLine::plainText() const
{
    QString text;
    for (const ChatRun &run : runs)
        text += run.text;
    return text;
}

namespace chat_lines {

ChatLine systemLine(const QString &text, ChatColor color)
{
    return ChatLine{{ChatRun{text, false, color}}};
}

ChatColor nameColor(const QString &nickname, const QString &currentNickname)
{
    return nickname.compare(currentNickname, Qt::CaseInsensitive) == 0 ? chatcolors::darkBlue
                                                                       : chatcolors::darkRed;
}

ChatLine chatMessageLine(const QString &nickname, const QString &text,
                         const QString &currentNickname)
{
    // With nickname "ann" and text "hi" the runs are "ann: " and "hi", so plainText gives "ann:
    // hi".
    return ChatLine{
        {ChatRun{nickname + QStringLiteral(": "), true, nameColor(nickname, currentNickname)},
         ChatRun{text, false, chatcolors::black}}};
}

ChatLine presenceLine(const QString &nickname, bool joined, const QString &currentNickname)
{
    return ChatLine{
        {ChatRun{nickname + QLatin1Char(' '), true, nameColor(nickname, currentNickname)},
         joined ? ChatRun{QStringLiteral("has joined the room."), false, chatcolors::darkGreen}
                : ChatRun{QStringLiteral("has left the room."), false, chatcolors::grey}}};
}

bool removeListEntry(QStringList &list, const QString &name)
{
    const QString wanted = name.toLower();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toLower() == wanted) {
            // Returning right after the removal keeps the shifted indexes from mattering; a
            // further entry with the same name stays in the list.
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace chat_lines

} // namespace brindle
