#pragma once

#include "livehelp/chat_color.h"

#include <QObject>

namespace brindle {

// The chat window's three colour holders. They start from the design colours
// on every load and are never saved.
class ChatColors : public QObject {
    Q_OBJECT
public:
    explicit ChatColors(QObject *parent = nullptr) : QObject(parent) {}

    // Lines the client writes on its own behalf ("> Not connected! ...") and the
    // text of the message box.
    ChatColor typingColor() const { return m_typing; }
    // The conversation and message boxes' background.
    ChatColor backgroundColor() const { return m_background; }
    // Every status line of the connection.
    ChatColor serverMessageColor() const { return m_serverMessage; }

    void setTypingColor(ChatColor color);
    void setBackgroundColor(ChatColor color);
    void setServerMessageColor(ChatColor color);

Q_SIGNALS:
    void typingColorChanged(brindle::ChatColor color);
    void backgroundColorChanged(brindle::ChatColor color);
    void serverMessageColorChanged(brindle::ChatColor color);

private:
    ChatColor m_typing = chatcolors::windowText;
    ChatColor m_background = chatcolors::window;
    ChatColor m_serverMessage = chatcolors::darkBlue;
};

} // namespace brindle
