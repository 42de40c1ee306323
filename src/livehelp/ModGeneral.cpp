#include "livehelp/ModGeneral.h"

namespace brindle {

QString ChatLine::plainText() const
{
    QString text;
    for (const ChatRun &run : runs)
        text += run.text;
    return text;
}

namespace ModGeneral {

ChatLine SystemLine(const QString &text, ChatColor color)
{
    return ChatLine{{ChatRun{text, false, color}}};
}

ChatColor NameColor(const QString &nickname, const QString &currentNickname)
{
    return nickname.compare(currentNickname, Qt::CaseInsensitive) == 0 ? chatcolors::darkBlue
                                                                       : chatcolors::darkRed;
}

ChatLine ChatMessageLine(const QString &nickname, const QString &text,
                         const QString &currentNickname)
{
    return ChatLine{
        {ChatRun{nickname + QStringLiteral(": "), true, NameColor(nickname, currentNickname)},
         ChatRun{text, false, chatcolors::black}}};
}

ChatLine PresenceLine(const QString &nickname, bool joined, const QString &currentNickname)
{
    return ChatLine{
        {ChatRun{nickname + QLatin1Char(' '), true, NameColor(nickname, currentNickname)},
         joined ? ChatRun{QStringLiteral("has joined the room."), false, chatcolors::darkGreen}
                : ChatRun{QStringLiteral("has left the room."), false, chatcolors::grey}}};
}

bool RemoveListEntry(QStringList &list, const QString &name)
{
    const QString wanted = name.toLower();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toLower() == wanted) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace ModGeneral

} // namespace brindle
