/*
 * Stores each new chat colour before announcing it, so a directly connected slot that reads the
 * getter finds the new value.
 */
#include "livehelp/chat_colors.h"

namespace brindle {

void ChatColors::setTypingColor(ChatColor color)
{
    m_typing = color;
    Q_EMIT typingColorChanged(color);
}

void ChatColors::setBackgroundColor(ChatColor color)
{
    m_background = color;
    Q_EMIT backgroundColorChanged(color);
}

void ChatColors::setServerMessageColor(ChatColor color)
{
    m_serverMessage = color;
    Q_EMIT serverMessageColorChanged(color);
}

} // namespace brindle
